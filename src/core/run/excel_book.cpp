#include "core/run/excel_book.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>
#include <vector>

#include "core/run/quoted_field.h"
#include "core/system/file_system.h"
#include "core/system/text_file.h"
#include "core/text/display_width.h"

namespace palvenor {

namespace {

using Row = std::vector<std::string>;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kTemporarySuffix[] = ".tmp";
// Wide enough for an address on one screen, narrow enough that one long
// value does not push the others out of view; in character cells.
constexpr size_t kWidestColumn = 60;

// The rows of a file as ResultFile writes it: every field quoted, fields
// split by commas, a record line's last field followed by a comma too, lines
// ended by CR LF. A last line without its CR LF was cut by a kill and is
// left out; so is any line that is not such a line.
std::vector<Row> ReadRows(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    std::vector<Row> rows;
    Row row;
    std::string value;
    for (size_t at = 0; at < text.size();) {
        if (!ReadQuotedField(text, at, value)) {
            break;
        }
        row.push_back(value);
        if (text.substr(at).starts_with(",\r\n") || text.substr(at).starts_with("\r\n")) {
            at = text.find('\n', at) + 1;
            rows.push_back(std::move(row));
            row.clear();
        } else if (at < text.size() && text[at] == ',') {
            ++at;
        } else {
            break;
        }
    }
    return rows;
}

std::vector<double> ColumnWidths(const std::vector<Row>& rows) {
    std::vector<double> widths;
    for (const Row& row : rows) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (size_t column = 0; column < row.size(); ++column) {
            const size_t width = std::min(DisplayWidth(row[column]), kWidestColumn);
            // The cell's own margin takes about one character more.
            widths[column] = std::max(widths[column], static_cast<double>(width) + 1);
        }
    }
    return widths;
}

Error LibraryError(lxw_error error, const std::string& path) {
    return Error{ErrorKind::kOtherIo, path, lxw_strerror(error)};
}

// The rows into the book at path; the book's file is written only by
// workbook_close, and freed there whatever happens.
Status WriteBook(const std::vector<Row>& rows, const std::string& path) {
    lxw_workbook* book = workbook_new(path.c_str());
    if (book == nullptr) {
        return Error{ErrorKind::kOtherIo, path, lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED)};
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_error written = LXW_NO_ERROR;
    for (size_t r = 0; r < rows.size() && written == LXW_NO_ERROR; ++r) {
        for (size_t c = 0; c < rows[r].size() && written == LXW_NO_ERROR; ++c) {
            written =
                worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                       rows[r][c].c_str(), r == 0 ? bold : nullptr);
        }
    }
    const std::vector<double> widths = ColumnWidths(rows);
    for (size_t c = 0; c < widths.size() && written == LXW_NO_ERROR; ++c) {
        written = worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                       widths[c], nullptr);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    errno = 0;
    const lxw_error closed = workbook_close(book);
    if (written != LXW_NO_ERROR) {
        return LibraryError(written, path);
    }
    if (closed == LXW_ERROR_CREATING_XLSX_FILE && errno != 0) {
        return FileError(errno, path);
    }
    return closed == LXW_NO_ERROR ? Status() : LibraryError(closed, path);
}

}  // namespace

Status WriteExcelBook(const std::string& records_path, const std::string& book_path) {
    std::string text;
    if (Status read = LoadText(records_path, text); !read.ok()) {
        return read;
    }
    const std::string temporary = book_path + kTemporarySuffix;
    Status made = WriteBook(ReadRows(text), temporary);
    if (made.ok()) {
        made = RenameOver(temporary, book_path);
    }
    if (!made.ok()) {
        static_cast<void>(RemoveFile(temporary));
    }
    return made;
}

}  // namespace palvenor
