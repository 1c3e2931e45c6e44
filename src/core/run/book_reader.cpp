/*
 * Turns the first sheet of an Excel book into rows of strings. FirstSheetRows opens the zip,
 * FindSheetParts follows the workbook's relationships to the sheet and its shared strings, and
 * SheetReader walks the sheet with that string table at hand. All share one way of reading: a
 * helper entered on a start tag consumes everything up to the matching end tag, so its caller's
 * loop goes on behind the element. Broken XML or a cell that cannot be resolved gives nullopt for
 * the whole book, not a partial result.
 */
#include "core/run/book_reader.h"

#include <charconv>
#include <utility>

#include "core/run/book_archive.h"
#include "core/run/book_xml.h"

namespace palvenor {

namespace {

constexpr std::string_view kWorkbookPart = "xl/workbook.xml";
constexpr std::string_view kWorkbookRelations = "xl/_rels/workbook.xml.rels";
constexpr std::string_view kSharedStringsType = "/sharedStrings";
// A sheet's limits: more rows, or a column past XFD, is no sheet.
constexpr size_t kMostRows = 1048576;
// XFD spelled out: 24 * 676 + 6 * 26 + 4 = 16384.
constexpr size_t kMostColumns = 16384;

// The text of a shared or inline string, whose start tag was just read: its
// <t> elements, directly or in formatted runs, joined; the reading guides
// (<rPh>) a Japanese spreadsheet program adds are left out.
std::optional<std::string> StringItem(XmlScanner& xml) {
    std::string text;
    // The start tag already read counts as depth 1, so the item ends when the depth falls to 0.
    int depth = 1;
    int guide_depth = 0;  // inside an <rPh> from this depth on
    bool in_text = false;
    for (;;) {
        switch (xml.Next()) {
            case XmlEvent::kStart:
                ++depth;
                if (xml.name() == "rPh" && guide_depth == 0) {
                    guide_depth = depth;
                }
                // Set anew at each start tag, so text in any other element is passed over.
                in_text = xml.name() == "t";
                break;
            case XmlEvent::kEnd:
                // Compared before depth is lowered: a guide opened at depth 2 also sees its end
                // tag at depth 2.
                if (depth == guide_depth) {
                    guide_depth = 0;
                }
                in_text = false;
                if (--depth == 0) {
                    return WithoutBookEscapes(text);
                }
                break;
            case XmlEvent::kText:
                if (in_text && guide_depth == 0) {
                    text += xml.text();
                }
                break;
            // Bad XML, or a document that ends inside the item.
            default:
                return std::nullopt;
        }
    }
}

// The text up to the end of the element whose start tag was just read.
std::optional<std::string> ElementText(XmlScanner& xml) {
    // Text of nested elements is joined in as well.
    std::string text;
    for (int depth = 1;;) {
        switch (xml.Next()) {
            case XmlEvent::kStart:
                ++depth;
                break;
            case XmlEvent::kEnd:
                if (--depth == 0) {
                    return text;
                }
                break;
            case XmlEvent::kText:
                text += xml.text();
                break;
            default:
                return std::nullopt;
        }
    }
}

// A string's place in the result is the number cells refer to it by, so items without text are
// kept too; dropping one would shift all that follow.
std::optional<std::vector<std::string>> SharedStrings(std::string_view part) {
    std::vector<std::string> strings;
    XmlScanner xml(part);
    for (XmlEvent event = xml.Next(); event != XmlEvent::kDone; event = xml.Next()) {
        if (event == XmlEvent::kBad) {
            return std::nullopt;
        }
        if (event == XmlEvent::kStart && xml.name() == "si") {
            std::optional<std::string> item = StringItem(xml);
            if (!item) {
                return std::nullopt;
            }
            strings.push_back(std::move(*item));
        }
    }
    return strings;
}

// The part a relationship's target names, from the workbook's folder.
std::string PartOfTarget(std::string_view target) {
    // Names in the zip have no leading slash: "/xl/worksheets/sheet1.xml" and
    // "worksheets/sheet1.xml" both become "xl/worksheets/sheet1.xml".
    if (target.starts_with('/')) {
        return std::string(target.substr(1));
    }
    return "xl/" + std::string(target);
}

// The first attribute `wanted` of an element `element` in part that
// satisfies accept, which sees the scanner on that element.
template <typename Accept>
std::optional<std::string> FirstAttribute(std::string_view part, std::string_view element,
                                          std::string_view wanted, Accept accept) {
    XmlScanner xml(part);
    for (XmlEvent event = xml.Next(); event != XmlEvent::kDone; event = xml.Next()) {
        if (event == XmlEvent::kBad) {
            return std::nullopt;
        }
        // The search ends at the first accepted element, even when it lacks the wanted attribute;
        // the result is then nullopt.
        if (event == XmlEvent::kStart && xml.name() == element && accept(xml)) {
            return xml.Attribute(wanted);
        }
    }
    return std::nullopt;
}

struct SheetParts {
    std::string sheet;
    std::optional<std::string> shared_strings;  // a book of inline strings has none
};

std::optional<SheetParts> FindSheetParts(BookArchive& archive) {
    const std::optional<std::string> workbook = archive.Part(kWorkbookPart);
    const std::optional<std::string> relations = archive.Part(kWorkbookRelations);
    if (!workbook || !relations) {
        return std::nullopt;
    }
    // The first sheet is the first one the workbook lists, whatever its part is called. Its id,
    // say rId3, leads to the relationship with that Id, whose target names the part.
    const std::optional<std::string> id =
        FirstAttribute(*workbook, "sheet", "id", [](const XmlScanner&) { return true; });
    if (!id) {
        return std::nullopt;
    }
    const std::optional<std::string> sheet_target =
        FirstAttribute(*relations, "Relationship", "Target",
                       [&](const XmlScanner& xml) { return xml.Attribute("Id") == *id; });
    if (!sheet_target) {
        return std::nullopt;
    }
    const std::optional<std::string> strings_target =
        FirstAttribute(*relations, "Relationship", "Target", [](const XmlScanner& xml) {
            const std::optional<std::string> type = xml.Attribute("Type");
            // Only the end of the type is compared, because the address before it differs between
            // the strict and the transitional form of the format.
            return type && type->ends_with(kSharedStringsType);
        });
    SheetParts parts{PartOfTarget(*sheet_target), std::nullopt};
    if (strings_target) {
        parts.shared_strings = PartOfTarget(*strings_target);
    }
    return parts;
}

// The column of a cell reference ("P12" is 15); nullopt when it spells none.
std::optional<size_t> ColumnOf(std::string_view reference) {
    size_t column = 0;
    size_t letters = 0;
    for (; letters < reference.size() && reference[letters] >= 'A' && reference[letters] <= 'Z';
         ++letters) {
        // Letters are digits from 1 to 26 with no zero: "AA" gives 1 * 26 + 1 = 27, returned as 26
        // counted from zero. What follows the letters is not looked at.
        column = column * 26 + static_cast<size_t>(reference[letters] - 'A' + 1);
        // Checked at each letter, so a long run of letters ends here before the number can
        // overflow.
        if (column > kMostColumns) {
            return std::nullopt;
        }
    }
    if (letters == 0) {
        return std::nullopt;
    }
    return column - 1;
}

// Reads a worksheet's rows, cell by cell.
class SheetReader {
public:
    // The strings are held by reference and must outlive the reader; columns is the number of
    // values each row is given.
    SheetReader(const std::vector<std::string>& strings, size_t columns)
        : strings_(strings), columns_(columns) {}

    std::optional<std::vector<BookRow>> Read(std::string_view part) {
        XmlScanner xml(part);
        for (XmlEvent event = xml.Next(); event != XmlEvent::kDone; event = xml.Next()) {
            if (event == XmlEvent::kBad || !Take(xml, event)) {
                return std::nullopt;
            }
        }
        // The rows are moved out, so a reader serves for one sheet.
        return std::move(rows_);
    }

private:
    // False refuses the whole sheet. Cell reads through its element's end tag, so the only end
    // tags that matter here are those of rows.
    bool Take(XmlScanner& xml, XmlEvent event) {
        if (event == XmlEvent::kStart && xml.name() == "row") {
            row_.number = RowNumber(xml);
            last_number_ = row_.number;
            // Needed for each row, since EndRow may have moved the last row's values away.
            row_.values.assign(columns_, std::string());
            wider_ = false;
            empty_ = true;
            next_column_ = 0;
            in_row_ = true;
        } else if (event == XmlEvent::kEnd && xml.name() == "row" && in_row_) {
            in_row_ = false;
            return EndRow();
        } else if (event == XmlEvent::kStart && xml.name() == "c" && in_row_) {
            return Cell(xml);
        }
        return true;
    }

    bool EndRow() {
        // A row without any value is dropped, but last_number_ has already counted it, so the rows
        // after it keep their right numbers.
        if (empty_) {
            return true;
        }
        // One empty value too many marks a row with something beyond the wanted columns: for 16
        // columns it has 17 values. The caller can tell by the size; the text out there is not
        // kept.
        if (wider_) {
            row_.values.emplace_back();
        }
        rows_.push_back(std::move(row_));
        return rows_.size() <= kMostRows;
    }

    // A <row> element's number, its start just read: the one it gives, else
    // the one after the last row's, as a program that leaves it out means.
    size_t RowNumber(const XmlScanner& xml) const {
        const size_t next = last_number_ + 1;
        const std::optional<std::string> given = xml.Attribute("r");
        if (!given) {
            return next;
        }
        size_t number = 0;
        const char* end = given->data() + given->size();
        const auto [stop, error] = std::from_chars(given->data(), end, number);
        // The whole attribute must be a number above zero. After row 5, "9" gives 9, while "12x",
        // "0" or no attribute gives 6.
        const bool valid = error == std::errc() && stop == end && number > 0;
        return valid && number <= kMostRows ? number : next;
    }

    // A <c> element, its start just read: its value into the row.
    bool Cell(XmlScanner& xml) {
        // A cell without a reference stands right after the cell before it, or in the first column
        // when it opens the row.
        std::optional<size_t> column = next_column_;
        if (const std::optional<std::string> reference = xml.Attribute("r")) {
            column = ColumnOf(*reference);
        }
        const std::string type = xml.Attribute("t").value_or("n");
        std::optional<std::string> value = CellValue(xml, type);
        if (!column || !value) {
            return false;
        }
        // Moved on for an empty cell too, or the cells without references behind it would slip to
        // the left.
        next_column_ = *column + 1;
        // A cell that is there but holds no text, such as one with formatting only, does not make
        // the row count as filled.
        if (value->empty()) {
            return true;
        }
        empty_ = false;
        if (*column < columns_) {
            row_.values[*column] = std::move(*value);
        } else {
            wider_ = true;
        }
        return true;
    }

    // The cell's text by its type: a shared string's number, an inline
    // string, or the value as written (a number, a formula's text).
    std::optional<std::string> CellValue(XmlScanner& xml, const std::string& type) {
        std::string value;
        for (;;) {
            const XmlEvent event = xml.Next();
            // StringItem and ElementText consume their own end tags, so an end tag seen here is
            // the cell's.
            if (event == XmlEvent::kEnd) {
                break;
            }
            if (event == XmlEvent::kText) {
                continue;  // the space a program may lay its elements out with
            }
            if (event != XmlEvent::kStart) {
                return std::nullopt;
            }
            const bool is_value = xml.name() == "v";
            const bool is_inline = xml.name() == "is";
            // Every child is read to its end, a formula included, though only a value or a
            // matching inline string is kept.
            std::optional<std::string> text = is_inline ? StringItem(xml) : ElementText(xml);
            if (!text) {
                return std::nullopt;
            }
            if (is_value || (is_inline && type == "inlineStr")) {
                value = std::move(*text);
            }
        }
        // A shared-string cell without a number stays an empty cell instead of failing the sheet.
        if (type == "s" && !value.empty()) {
            return SharedString(value);
        }
        // Escapes are undone here for formula text only; StringItem has already done it for shared
        // and inline strings.
        return type == "str" ? WithoutBookEscapes(value) : value;
    }

    std::optional<std::string> SharedString(const std::string& number) const {
        size_t index = 0;
        const char* end = number.data() + number.size();
        const auto [stop, error] = std::from_chars(number.data(), end, index);
        // With three strings "2" is the last valid number; "3", "-1" and "1a" give nullopt, and
        // Cell then refuses the sheet.
        if (number.empty() || error != std::errc() || stop != end || index >= strings_.size()) {
            return std::nullopt;
        }
        return strings_[index];
    }

    const std::vector<std::string>& strings_;
    const size_t columns_;
    std::vector<BookRow> rows_;
    BookRow row_;
    // Number of the last row started, kept or not; 0 before the first, so an unnumbered first row
    // becomes 1.
    size_t last_number_ = 0;
    bool in_row_ = false;
    bool wider_ = false;
    bool empty_ = true;
    size_t next_column_ = 0;
};

}  // namespace

// A readable sheet without filled rows gives an empty list, which is not the same as nullopt.
std::optional<std::vector<BookRow>> FirstSheetRows(std::string_view book, size_t columns) {
    std::optional<BookArchive> archive = BookArchive::Open(book);
    if (!archive) {
        return std::nullopt;
    }
    const std::optional<SheetParts> parts = FindSheetParts(*archive);
    if (!parts) {
        return std::nullopt;
    }
    std::vector<std::string> strings;
    if (parts->shared_strings) {
        const std::optional<std::string> part = archive->Part(*parts->shared_strings);
        // Once the workbook names a shared strings part, that part has to be readable; going on
        // without it would leave cells pointing at nothing.
        std::optional<std::vector<std::string>> read = part ? SharedStrings(*part) : std::nullopt;
        if (!read) {
            return std::nullopt;
        }
        strings = std::move(*read);
    }
    const std::optional<std::string> sheet = archive->Part(parts->sheet);
    if (!sheet) {
        return std::nullopt;
    }
    return SheetReader(strings, columns).Read(*sheet);
}

}  // namespace palvenor
