#include "core/run/csv_rows.h"

#include <algorithm>

#include "core/run/quoted_field.h"

namespace palvenor {

bool CsvRows::Next(std::vector<std::string>& fields) {
    fields.clear();
    row_line_ = line_;
    for (;;) {
        std::string& value = fields.emplace_back();
        const bool quoted = at_ < text_.size() && text_[at_] == '"';
        switch (quoted ? QuotedField(value) : BareField(value)) {
            case FieldEnd::kComma:
                break;
            case FieldEnd::kLine:
                return true;
            case FieldEnd::kBroken:
                PassRestOfLine();
                return false;
        }
    }
}

// A quoted field may run over lines: each one it holds is counted, so that
// the rows after it are named by the lines the user sees.
CsvRows::FieldEnd CsvRows::QuotedField(std::string& value) {
    const bool closed = ReadQuotedField(text_, at_, value);
    line_ += static_cast<int>(std::ranges::count(value, '\n'));
    return closed ? EndOfField() : FieldEnd::kBroken;
}

// A quote inside a bare field is its own character, as spreadsheet
// programs read it.
CsvRows::FieldEnd CsvRows::BareField(std::string& value) {
    size_t end = text_.find_first_of(",\n", at_);
    if (end == std::string_view::npos) {
        end = text_.size();
    } else if (text_[end] == '\n' && end > at_ && text_[end - 1] == '\r') {
        --end;
    }
    value.assign(text_.substr(at_, end - at_));
    at_ = end;
    return EndOfField();
}

CsvRows::FieldEnd CsvRows::EndOfField() {
    if (at_ >= text_.size()) {
        return FieldEnd::kLine;
    }
    if (text_[at_] == ',') {
        ++at_;
        return FieldEnd::kComma;
    }
    return PassLineEnd() ? FieldEnd::kLine : FieldEnd::kBroken;
}

bool CsvRows::PassLineEnd() {
    if (text_.substr(at_).starts_with("\r\n")) {
        at_ += 2;
    } else if (at_ < text_.size() && text_[at_] == '\n') {
        ++at_;
    } else {
        return false;
    }
    ++line_;
    return true;
}

void CsvRows::PassRestOfLine() {
    const size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) {
        at_ = text_.size();
        return;
    }
    at_ = end + 1;
    ++line_;
}

}  // namespace palvenor
