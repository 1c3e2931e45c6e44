#include "core/site/detail_page.h"

#include <vector>

#include "core/text/cp932.h"
#include "core/text/cp932_text.h"
#include "core/text/utf8_cell.h"

namespace palvenor {

namespace {

// A label whose value stands `distance` lines below it.
struct SingleValue {
    std::string label;
    size_t distance;
    Column column;
    bool compact;  // spaces removed and trimmed; otherwise the cell as it is
};

// The labels of the detail page in code page 932, converted once.
struct Labels {
    std::string name_block = Utf8ToCp932("■");
    std::string address = Utf8ToCp932("事務所所在地");
    std::string fields_handled = Utf8ToCp932("特許庁保有取扱分野情報");
    std::vector<SingleValue> singles = {
        {Utf8ToCp932("電話番号"), 2, Column::Phone, true},
        {Utf8ToCp932("FAX番号"), 2, Column::Fax, true},
        {Utf8ToCp932("当該事務所における弁理士の就業形態"), 2, Column::WorkForm, true},
        {Utf8ToCp932("専門分野"), 2, Column::Specialities, false},
        {Utf8ToCp932("登録番号"), 2, Column::RegistrationNumber, true},
        {Utf8ToCp932("登録年月日"), 2, Column::RegistrationDate, true},
        {Utf8ToCp932("通算登録期間"), 2, Column::RegistrationPeriod, true},
        {Utf8ToCp932("資格取得事由"), 1, Column::QualificationGround, true},
        {Utf8ToCp932("その他資格"), 2, Column::OtherQualifications, true},
    };
};

const Labels& PageLabels() {
    static const Labels labels;
    return labels;
}

// No other character has the code page 932 form of "〒".
constexpr std::string_view kPostcodeMark = "〒";

std::string RemoveSpaces(std::string_view text) {
    return RemoveAll(text, " ");
}

// Most values: spaces removed, trimmed.
std::string Compact(std::string_view cell) {
    return Trim(RemoveSpaces(cell));
}

// Where the postcode ends in an address that holds "〒", counted in the
// address's code page 932 bytes: after 11, or after 10 when a double-byte
// character starts at the 11th byte (typically the full-width space after
// 〒123-4567), so that no character is cut. Both forms of the file cut at the
// same character.
size_t PostcodeLength(std::string_view text) {
    return Cp932Prefix(text, 11);
}

class DetailScan {
public:
    DetailScan(const std::vector<std::string_view>& lines, CleanedLines& cleaned, Record& record)
        : lines_(lines), cleaned_(cleaned), record_(record) {}

    // True when at least one label was on the page.
    bool Run() {
        bool any_label = false;
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (IsLabelLine(lines_[i])) {
                label_ = Cleaned(i).cp932;
                any_label = Apply(i, label_) || any_label;
            }
        }
        return any_label;
    }

private:
    static bool IsLabelLine(std::string_view line) {
        return TrimView(line).starts_with("<td") && Pos("class=", line) > 0;
    }

    bool Has(size_t line) const { return lines_.size() > line; }
    std::string Cell(size_t line) { return Cleaned(line).value; }

    const CleanedLine& Cleaned(size_t line) { return cleaned_.Get(line, lines_[line]); }

    // True when the label is one the page is read by.
    bool Apply(size_t i, const std::string& label) {
        const Labels& labels = PageLabels();
        if (label == labels.name_block) {
            if (Has(i + 5)) {
                Field(record_, Column::Name) = Cell(i + 1);
                Field(record_, Column::NameReading) = Compact(RemoveAll(Cell(i + 3), ") "));
                Field(record_, Column::Office) = Compact(Cell(i + 5));
            }
            return true;
        }
        if (label == labels.address) {
            if (Has(i + 2)) {
                Address(Cell(i + 2));
            }
            return true;
        }
        for (const SingleValue& row : labels.singles) {
            if (label == row.label) {
                if (Has(i + row.distance)) {
                    const std::string cell = Cell(i + row.distance);
                    Field(record_, row.column) = row.compact ? Compact(cell) : cell;
                }
                return true;
            }
        }
        if (Pos(labels.fields_handled, label) > 0) {
            Field(record_, Column::FieldsHandled) = Gather(i);
            return true;
        }
        return false;
    }

    void Address(std::string text) {
        if (text.find(kPostcodeMark) != std::string::npos) {
            const size_t cut = PostcodeLength(text);
            Field(record_, Column::Postcode) = text.substr(0, cut);
            text.erase(0, cut);
        }
        Field(record_, Column::Address) = Trim(NormalizeWidth(RemoveSpaces(text)));
    }

    // The lines below the label up to the end of its cell, joined by spaces;
    // the page's last line is never taken.
    std::string Gather(size_t i) {
        std::string gathered;
        for (size_t k = 1; k < 50; ++k) {
            if (i + k + 1 >= lines_.size()) {
                break;
            }
            const std::string_view trimmed = TrimView(lines_[i + k]);
            if (trimmed.starts_with("</t") || trimmed.starts_with("<tr")) {
                break;
            }
            const std::string cell = Cell(i + k);
            if (!cell.empty()) {
                gathered += ' ';
                gathered += cell;
            }
        }
        return Trim(gathered);
    }

    const std::vector<std::string_view>& lines_;
    CleanedLines& cleaned_;
    std::string label_;  // the label line in work (code page 932), its buffer reused
    Record& record_;
};

}  // namespace

// A value's line is a label line too, and asked for twice on one page; a
// template line recurs on every page.
const CleanedLine& CleanedLines::Get(size_t index, std::string_view line) {
    const auto clean = [line](CleanedLine& cleaned) {
        CleanUtf8Cell(line, cleaned.value);
        Utf8ToCp932(cleaned.value, cleaned.cp932);
    };
    if (index >= kMaxLines || line.size() > kMaxLineBytes) {
        clean(scratch_);
        return scratch_;
    }
    if (entries_.size() <= index) {
        entries_.reserve(kMaxLines);  // never moved: a result may still be read
        entries_.resize(index + 1);
    }
    Entry& entry = entries_[index];
    if (!entry.valid || entry.raw != line) {
        entry.raw.assign(line);
        clean(entry.cleaned);
        entry.valid = true;
    }
    return entry.cleaned;
}

DetailRecord ScanDetailLines(const std::vector<std::string_view>& lines, std::string_view address,
                             CleanedLines& cleaned) {
    DetailRecord scanned;
    Field(scanned.record, Column::PageUrl) = address;
    scanned.understood = DetailScan(lines, cleaned, scanned.record).Run();
    return scanned;
}

}  // namespace palvenor
