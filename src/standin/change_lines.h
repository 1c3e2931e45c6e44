// The changes of a revision as the lines palvenor-standin --revision-changes
// prints: one a change, fields separated by tabs.
//   追加 AREA OFFICE_SERIAL SERIAL REGISTRATION_NUMBER
//   削除 AREA OFFICE_SERIAL SERIAL REGISTRATION_NUMBER
//   移動 AREA OLD_OFFICE_SERIAL OLD_SERIAL NEW_OFFICE_SERIAL NEW_SERIAL REGISTRATION_NUMBER
//   変更 AREA OFFICE_SERIAL SERIAL COLUMN (電話番号 or 事務所住所)
#pragma once

#include <string>

#include "standin/directory.h"

namespace palvenor::standin {

// One line, without its line end.
std::string ChangeLine(const DirectoryChange& change);

}  // namespace palvenor::standin
