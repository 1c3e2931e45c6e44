// Any shared strings and worksheet in an otherwise well-made Excel book: the
// parts a spreadsheet program writes and a damaged or hostile file may bend.
// The input is the shared strings part, a zero byte, then the sheet.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../common/stored_zip.h"
#include "core/run/book_reader.h"

namespace {

constexpr size_t kColumns = 16;

std::string Book(std::string_view strings, std::string_view sheet) {
    const std::string relations =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    return palvenor::test::StoredZip({
        {"xl/workbook.xml", "<workbook xmlns:r=\"" + relations +
                                "\"><sheets><sheet r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\" Type=\"" +
             relations +
             "/worksheet\"/><Relationship Id=\"rId2\" Target=\"sharedStrings.xml\" Type=\"" +
             relations + "/sharedStrings\"/></Relationships>"},
        {"xl/sharedStrings.xml", std::string(strings)},
        {"xl/worksheets/sheet1.xml", std::string(sheet)},
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string_view strings = input.substr(0, split);
    const std::string_view sheet =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    const auto rows = palvenor::FirstSheetRows(Book(strings, sheet), kColumns);
    if (!rows) {
        return 0;
    }
    // Every row is the width asked for, or one wider when it holds more;
    // none is all empty.
    for (const palvenor::BookRow& row : *rows) {
        if (row.values.size() != kColumns && row.values.size() != kColumns + 1) {
            __builtin_trap();
        }
        bool any = row.values.size() > kColumns;
        for (const std::string& value : row.values) {
            any = any || !value.empty();
        }
        if (!any) {
            __builtin_trap();
        }
    }
    return 0;
}
