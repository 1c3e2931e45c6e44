// The rows of an Excel book's first worksheet as text: the book the program
// writes, and the same book after a spreadsheet program opened and saved it
// (shared strings with formatted runs, inline strings, cells left out).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace palvenor {

// A row that holds a value: its number as the sheet shows it (from 1), so
// that a row can be named to the user whatever rows before it were empty.
struct BookRow {
    size_t number = 0;
    std::vector<std::string> values;
};

// The first worksheet in the book's own order (its workbook part and that
// part's relationships name it). Each row that holds a value comes as the
// values of its first `columns` columns, UTF-8, a left-out cell empty; a
// row with a value further right has one value more, so that it does not
// pass for a row of `columns`. Numbers come as the book spells them.
// nullopt when book is no readable book: not a zip, a part missing, damaged
// or too large, more rows than a sheet can have.
std::optional<std::vector<BookRow>> FirstSheetRows(std::string_view book, size_t columns);

}  // namespace palvenor
