// Runs check_book.py (python3 and openpyxl) on an Excel book and the UTF-8
// CSV of the same records; what it prints comes back for the failure message.
#pragma once

#include <cstdio>
#include <string>

namespace palvenor::test {

struct BookCheck {
    int status = -1;
    std::string output;
};

// Single quotes hold any path without one, spaces and Japanese included.
inline BookCheck CheckBook(const std::string& book, const std::string& csv) {
    const std::string command = std::string("'") + PALVENOR_PYTHON3 + "' '" + PALVENOR_CHECK_BOOK +
                                "' '" + book + "' '" + csv + "' 2>&1";
    BookCheck check;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return check;
    }
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        check.output.append(buffer, got);
    }
    check.status = pclose(pipe);
    return check;
}

}  // namespace palvenor::test
