// What the window's dialogs remember, per user: the folder the user last
// saved a result file in, the type last picked, and a question the user
// declined for good. It lives in a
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

// The user answered No to going through the system's proxy.
bool ProxyQuestionDeclined();
// A failure only means the question comes again.
void RememberProxyQuestionDeclined();

}  // namespace palvenor::ui
