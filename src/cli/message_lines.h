// How the command line speaks: every line of a message begins with the
// program's name, so that it stands out in a log and in a script's output.
#pragma once

#include <cstdio>
#include <string>

namespace palvenor::cli {

// Each line of text, "palvenor-cli: " before it, a newline after it.
void PrintMessage(std::FILE* stream, const std::string& text);

}  // namespace palvenor::cli
