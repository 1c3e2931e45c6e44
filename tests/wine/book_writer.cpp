// Writes the tab-separated rows read from standard input into an Excel book
// with libxlsxwriter as the Windows build links it: every cell a string, the
// first row bold and frozen. The book's name comes from the command line as
// the system gives it (UTF-16), so a Japanese name reaches the library as it
// would from the file dialog.
//   book_writer [--constant-memory] BOOK <CELLS
#include <xlsxwriter.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "core/text/wide_text.h"

namespace {

int Fail(const std::string& book, const char* step, lxw_error error) {
    std::cerr << "book_writer: " << book << ": " << step << ": " << lxw_strerror(error) << "\n";
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    lxw_workbook_options options = {};
    int next = 1;
    if (next < argc && std::wstring_view(argv[next]) == L"--constant-memory") {
        options.constant_memory = LXW_TRUE;
        ++next;
    }
    if (next + 1 != argc) {
        std::cerr << "usage: book_writer [--constant-memory] BOOK <CELLS\n";
        return 2;
    }
    const std::string book = palvenor::Narrow(argv[next]);

    lxw_workbook* workbook = workbook_new_opt(book.c_str(), &options);
    if (workbook == nullptr) {
        std::cerr << "book_writer: " << book << ": the library could not start the book\n";
        return 1;
    }
    // With constant memory the sheet opens its temporary file here.
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    if (sheet == nullptr) {
        workbook_close(workbook);
        return Fail(book, "workbook_add_worksheet", LXW_ERROR_CREATING_TMPFILE);
    }
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    worksheet_freeze_panes(sheet, 1, 0);

    lxw_row_t row = 0;
    for (std::string line; std::getline(std::cin, line); ++row) {
        lxw_col_t column = 0;
        for (size_t start = 0;; ++column) {
            const size_t tab = line.find('\t', start);
            const std::string cell = line.substr(start, tab - start);
            const lxw_error error = worksheet_write_string(sheet, row, column, cell.c_str(),
                                                           row == 0 ? header : nullptr);
            if (error != LXW_NO_ERROR) {
                return Fail(book, "worksheet_write_string", error);
            }
            if (tab == std::string::npos) {
                break;
            }
            start = tab + 1;
        }
    }
    const lxw_error error = workbook_close(workbook);
    return error == LXW_NO_ERROR ? 0 : Fail(book, "workbook_close", error);
}
