// What the save dialog offers again the next time, per user: the folder the
// user last saved a result file in and the type last picked. It lives in a
// per-user state file of its own, in UTF-8: kst.ini is code page 932 and
// cannot hold every folder name.
#pragma once

#include <string>

#include "core/config/output_name.h"

namespace palvenor::ui {

// The folder, when it is remembered and still exists; else empty.
std::string LoadLastFolder();
// Remembers the folder of a chosen file; a failure only loses the memory.
void SaveLastFolder(const std::string& chosen_file);

// The type last picked; the default form when none is remembered or the
// file holds a word no form has.
FileForm LoadLastForm();
// A failure only loses the memory.
void SaveLastForm(FileForm form);

}  // namespace palvenor::ui
