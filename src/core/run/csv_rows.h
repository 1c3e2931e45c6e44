// The rows of a CSV as a spreadsheet program may save it again: each field
// quoted (a quote inside doubled, commas and line breaks kept) or bare,
// lines ended by CR LF or LF, the last one maybe by nothing. Bytes are kept
// as they are: no character of code page 932 holds a comma, a quote or a
// line break, so its text splits as UTF-8 does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace palvenor {

class CsvRows {
public:
    explicit CsvRows(std::string_view text) : text_(text) {}

    // Whether every row has been read.
    bool Done() const { return at_ >= text_.size(); }

    // The next row's fields; an empty line is one empty field. False when
    // the row is broken (a quote never closed, or text after a closing one):
    // the rest of its line is passed, and fields hold what came before.
    bool Next(std::vector<std::string>& fields);

    // The line the last row read starts on, from 1.
    int line() const { return row_line_; }

private:
    enum class FieldEnd { kComma, kLine, kBroken };

    FieldEnd QuotedField(std::string& value);
    FieldEnd BareField(std::string& value);
    FieldEnd EndOfField();
    bool PassLineEnd();
    void PassRestOfLine();

    std::string_view text_;
    size_t at_ = 0;
    int line_ = 1;
    int row_line_ = 0;
};

}  // namespace palvenor
