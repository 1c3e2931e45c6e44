// The folder the user last saved a result file in, offered by the next save
// dialog. It lives in a per-user state file of its own, in UTF-8: kst.ini is
// code page 932 and cannot hold every folder name.
#pragma once

#include <string>

namespace palvenor::ui {

// The folder, when it is remembered and still exists; else empty.
std::string LoadLastFolder();
// Remembers the folder of a chosen file; a failure only loses the memory.
void SaveLastFolder(const std::string& chosen_file);

}  // namespace palvenor::ui
