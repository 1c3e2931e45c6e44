// Turning markup lines of the directory's pages into cell values in code page
// 932, as the result list is read (utf8_cell.h keeps a detail page's values
// in UTF-8).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace palvenor {

// Removes every tag: '<', any bytes but '>', then '>'.
std::string StripTags(std::string_view text);

// The value of one page line: trim, UTF-8 to code page 932, StripTags, trim.
std::string CleanCell(std::string_view utf8_line);
// The same into cell (its buffer is reused: for loops over many lines).
void CleanCell(std::string_view utf8_line, std::string& cell);

// Appends the non-empty fields of text, split at delimiter, to fields.
void SplitText(std::string_view text, std::string_view delimiter, std::vector<std::string>& fields);

}  // namespace palvenor
