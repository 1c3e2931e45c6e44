// Reads stand-in pages by the same line rules as the program's extraction,
// on the UTF-8 text: markers by their first three bytes after trimming, values
// at fixed distances below their labels.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace palvenor::standin::test {

// Splits at CR LF, lone LF and lone CR.
std::vector<std::string> SplitLines(std::string_view page);
// Trimmed, tags removed, trimmed again (no code page conversion).
std::string Cell(std::string_view line);

struct ListScan {
    bool found_marker = false;
    std::string count_text;  // the count line's text before the first "件"
    std::vector<std::pair<std::string, std::string>> entries;  // office serial, serial
};
ListScan ScanList(std::string_view page);

// Label → value, by the label rows of the detail page; the name row gives
// "■name", "■reading" and "■office", the fields row "fields" (joined with
// single spaces). Labels found more than once are counted in "#LABEL".
std::map<std::string, std::string> ScanDetail(std::string_view page);

}  // namespace palvenor::standin::test
