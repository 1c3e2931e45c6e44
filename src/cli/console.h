// Where the command line's UTF-8 texts meet the terminal: on a Windows console
// they go out as UTF-16, so that Japanese shows whatever the console's code
// page; redirected, and on Linux, the UTF-8 bytes go out as they are.
#pragma once

#include <cstdio>
#include <string_view>

namespace palvenor::cli {

void Print(std::FILE* stream, std::string_view text);
void PrintFormat(std::FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A terminal that draws a live line in place (a carriage return and the
// erase-line sequence).
bool IsConsole(std::FILE* stream);
// Its width in columns; 0 when unknown.
int ConsoleColumns(std::FILE* stream);

}  // namespace palvenor::cli
