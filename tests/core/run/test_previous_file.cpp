// Reading back a result file of every form: the values and identities the
// program's own writers put there, the Excel book as a spreadsheet program
// saves it, and the files that are refused.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/base/messages.h"
#include "core/base/running_hash.h"
#include "core/base/text_format.h"
#include "core/run/excel_book.h"
#include "core/run/previous_file.h"
#include "core/run/result_file.h"
#include "core/system/file_system.h"
#include "core/system/text_file.h"
#include "core/text/cp932.h"
#include "file_text.h"
#include "stored_zip.h"
#include "temp_folder.h"

namespace palvenor {
namespace {

using test::StoredZip;
using test::Utf8Path;

// The site the tests pass to the reader. The address in a record's last column has to belong to
// it, or the whole file is refused as one of another site.
const std::string kSite = "http://127.0.0.1:8080";

// The two serials in the address are the record's identity: the reader takes them back out of the
// text, so they have to appear here under exactly these parameter names.
std::string Address(const std::string& site, const std::string& office, const std::string& serial) {
    return site + "/area/search2.php?&office_serial=" + office + "&serial=" + serial +
           "&search=2&kensaku=1";
}

// A record of the test site whose name and office hold value.
Record RecordWith(const std::string& value, int n) {
    Record record;
    // The number n keeps records apart. With n = 3 the record gets registration number 10003,
    // phone 03-1234-1003 and the identity {503, 9003}.
    Field(record, Column::RegistrationNumber) = std::to_string(10000 + n);
    Field(record, Column::Name) = value;
    Field(record, Column::Office) = value;
    Field(record, Column::Phone) = "03-1234-" + std::to_string(1000 + n);
    Field(record, Column::PageUrl) =
        Address(kSite, std::to_string(500 + n), std::to_string(9000 + n));
    return record;
}

// The file at path in the form, written as a run writes it: the CSV forms
// by ResultFile, the book by WriteExcelBook from its UTF-8 records file.
Status WriteResult(FileForm form, const std::string& path, const std::vector<Record>& records) {
    // A book is made in two steps: the records go into a UTF-8 file beside it first, and
    // WriteExcelBook turns that file into the book.
    const std::string csv = form == FileForm::kXlsx ? path + ".records.csv" : path;
    ResultFile file;
    Status status = file.Open(csv, CsvTextOf(form));
    if (status.ok()) {
        status = file.WriteHeader();
    }
    for (const Record& record : records) {
        // After a failure the remaining records are passed over, so status keeps the first error.
        if (status.ok()) {
            status = file.WriteRecord(record);
        }
    }
    // The file is closed even when an earlier step failed. The result of closing counts only if
    // nothing went wrong before, so it cannot hide the first error.
    if (Status closed = file.Close(); status.ok()) {
        status = closed;
    }
    if (status.ok() && form == FileForm::kXlsx) {
        status = WriteExcelBook(csv, path);
        // The records file goes whether or not the book was written, so the folder is left with
        // the book alone. A failed removal is ignored on purpose and does not change the status
        // returned.
        static_cast<void>(RemoveFile(csv));
    }
    return status;
}

// Binary mode keeps CR LF, NUL and bytes of other encodings exactly as given. A file already at
// the path is replaced, which lets a loop use one path for all its cases.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(Utf8Path(path), std::ios::binary);
    out << bytes;
}

struct FormCase {
    FileForm form;
    const char* name;  // the file's name in the Japanese folder
};

const FormCase kForms[] = {
    {FileForm::kShiftJisCsv, "弁理士一覧.csv"},
    {FileForm::kUtf8Csv, "弁理士一覧 (UTF-8).csv"},
    {FileForm::kXlsx, "弁理士一覧.xlsx"},
};

// Each test gets a temporary folder of its own. The files lie in a subfolder with spaces and
// Japanese characters in its name, so every path the reader is given has both.
class PreviousFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = test::MakeTempFolder("palvenor-test-");
        // Without this stop an empty root_ would put the subfolder right under the root of the
        // file system.
        ASSERT_FALSE(root_.empty());
        dir_ = root_ + "/前回 の 一覧";
        ASSERT_TRUE(MakeDirectory(dir_).ok());
    }
    void TearDown() override { std::filesystem::remove_all(Utf8Path(root_)); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::string root_;
    std::string dir_;
};

TEST_F(PreviousFileTest, EachFormReadsBackTheValuesItsWriterWrote) {
    struct Value {
        const char* what;
        std::string value;
        // False keeps the value out of the Shift-JIS file, whose code page cannot hold it. The two
        // other forms get every value.
        bool in_shift_jis;  // code page 932 has the characters
    };
    const Value values[] = {
        {"beyond the first plane", "𠮷野 太郎", false},
        {"a comma", "山田, 佐藤", true},
        {"a doubled quote", "\"特許\" 事務所", true},
        {"a formula's start", "=1+2", true},
        {"half-width kana", "ﾍﾞﾝﾘｼ ﾀﾛｳ", true},
        {"empty", "", true},
        {"markup", "<t>&amp;</t> 'x'", true},
        {"spaces at both ends", "  東京 都  ", true},
        {"a leading zero", "0120", true},
    };
    for (const FormCase& form : kForms) {
        SCOPED_TRACE(form.name);
        std::vector<Record> records;
        for (const Value& v : values) {
            if (v.in_shift_jis || form.form != FileForm::kShiftJisCsv) {
                // The record's number is its place among those written, not among the values. In
                // the Shift-JIS file the comma case is therefore record 0, and in the other forms
                // it is record 1.
                records.push_back(RecordWith(v.value, static_cast<int>(records.size())));
            }
        }
        const std::string path = Path(form.name);
        ASSERT_TRUE(WriteResult(form.form, path, records).ok());
        // Length and hash are compared with the raw bytes on disk, in the encoding of the form,
        // and not with the decoded text.
        const std::string bytes = test::ReadFile(path);
        RunningHash hash;
        hash.Add(bytes);

        Result<PreviousFile> read = ReadPreviousFile(path, kSite);
        ASSERT_TRUE(read.ok()) << static_cast<int>(read.error().kind);
        EXPECT_EQ(read->path, path);
        EXPECT_EQ(read->form, form.form);
        EXPECT_EQ(read->length, static_cast<std::int64_t>(bytes.size()));
        EXPECT_EQ(read->hash, hash.value());
        ASSERT_EQ(read->records.size(), records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(read->records[i].values, records[i]) << "record " << i;
            // Record i was made with n = i, so its serials are 500 + i and 9000 + i. For record 2
            // that is {502, 9002}.
            const EntryIdentity expected{std::to_string(500 + i), std::to_string(9000 + i)};
            EXPECT_EQ(read->records[i].identity, expected) << "record " << i;
        }
        EXPECT_TRUE(IsResultFileOf(path, kSite));
    }
}

// Every character code page 932 has, by its own table: each one-byte code
// and each two-byte code that decodes to a character.
std::vector<std::string> Cp932Characters() {
    std::vector<std::string> characters;
    std::set<std::string> seen;
    // Keeps the character of a code unless the code decodes to nothing or to text with U+FFFD, the
    // mark for undecodable bytes. Several codes can give the same character; seen lets the first
    // one through, as the test compares characters and not codes.
    auto take = [&](const std::string& code) {
        const std::string character = Cp932ToUtf8(code);
        if (!character.empty() && !test::Contains(character, "\xEF\xBF\xBD") &&
            seen.insert(character).second) {
            characters.push_back(character);
        }
    };
    // One-byte codes are 0x20 to 0x7E and the half-width kana from 0xA1 to 0xDF. The bytes between
    // are no characters by themselves or are lead bytes, and control codes below 0x20 are not
    // tried.
    for (int byte = 0x20; byte <= 0xDF; ++byte) {
        if (byte <= 0x7E || byte >= 0xA1) {
            take(std::string(1, static_cast<char>(byte)));
        }
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        // Lead bytes come in two ranges, 0x81 to 0x9F and 0xE0 to 0xFC. What lies between belongs
        // to the one-byte codes above or is unused.
        if (lead > 0x9F && lead < 0xE0) {
            continue;
        }
        // Trail bytes run from 0x40 to 0xFC without 0x7F, which makes 188 for each of the 60
        // leads, or 11280 codes tried. A quote, a comma and the line end bytes all lie below 0x40,
        // so none of them can be a trail byte.
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail != 0x7F) {
                take(std::string{static_cast<char>(lead), static_cast<char>(trail)});
            }
        }
    }
    return characters;
}

TEST_F(PreviousFileTest, ShiftJisFileGivesBackEveryCharacterOfItsTable) {
    const std::vector<std::string> characters = Cp932Characters();
    // Guards the test against passing on little: a decoder that gave back almost nothing would
    // leave hardly any characters to compare. More than 7000 characters at 600 to a record make at
    // least 12 records.
    ASSERT_GT(characters.size(), 7000u) << "the table is not the one expected";
    // Forty characters to a value, the first fifteen columns of a record.
    std::vector<Record> records;
    constexpr size_t kPerValue = 40;
    for (size_t at = 0; at < characters.size();) {
        // The reference stays valid for the whole pass, because the vector grows again only at the
        // start of the next one.
        Record& record = records.emplace_back();
        // The last column is left for the address, without which the reader would refuse the row.
        // All three loops also stop when the characters run out, so the last record may be partly
        // empty.
        for (int column = 0; column < kColumnCount - 1 && at < characters.size(); ++column) {
            for (size_t i = 0; i < kPerValue && at < characters.size(); ++i) {
                record[column] += characters[at++];
            }
        }
        // The new record is already counted, so the serials run from 1 and no two records share an
        // identity.
        Field(record, Column::PageUrl) = Address(kSite, "1", std::to_string(records.size()));
    }
    const std::string path = Path("弁理士一覧.csv");
    ASSERT_TRUE(WriteResult(FileForm::kShiftJisCsv, path, records).ok());
    Result<PreviousFile> read = ReadPreviousFile(path, kSite);
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read->records.size(), records.size());
    for (size_t r = 0; r < records.size(); ++r) {
        for (int column = 0; column < kColumnCount; ++column) {
            const std::string& got = read->records[r].values[column];
            const std::string& wrote = records[r][column];
            if (got != wrote) {
                // The first character that differs, not the whole value.
                size_t same = 0;
                // The comparison goes byte by byte, so the pieces printed can start inside a
                // character. When one value is just the beginning of the other, its piece is
                // empty.
                while (same < got.size() && same < wrote.size() && got[same] == wrote[same]) {
                    ++same;
                }
                ADD_FAILURE() << "record " << r << " column " << column << ": wrote "
                              << wrote.substr(same, 4) << ", read " << got.substr(same, 4);
            }
        }
    }
}

// The parts of a book as a spreadsheet program saves it: its own prefixes,
// the sheet the user sees first not the first file, shared strings split
// into formatted runs with reading guides, inline strings, references and
// escapes, cells and rows left out.
std::string HandMadeBook(const std::vector<std::string>& header, const std::string& rows) {
    // Builds the whole archive from the header names and the rows given as XML. The rows have to
    // use the x: prefix, which is declared on the sheet's root element, and can name the shared
    // strings 0 to 19.
    const std::string declaration =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string relations =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The sheet listed first is the one to read. Its rel:id is rId7, which the relations below tie
    // to sheet2.xml, so a reader that took sheet1.xml by its name would get the memo. The prefixes
    // x and rel are free choices; just the namespaces tell what the names mean.
    const std::string workbook = declaration + "<x:workbook xmlns:x=\"" + main + "\" xmlns:rel=\"" +
                                 relations +
                                 "\"><x:sheets><x:sheet name=\"一覧\" sheetId=\"4\" "
                                 "rel:id=\"rId7\"/><x:sheet name=\"メモ\" sheetId=\"1\" "
                                 "rel:id=\"rId1\"/></x:sheets></x:workbook>";
    // Targets come in both spellings: worksheets/sheet2.xml is relative to the folder of the
    // workbook, and /xl/strings.xml starts at the root of the archive. The shared strings also
    // have a file name other than the usual one.
    const std::string workbook_relations =
        declaration +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        relations +
        "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId8\" Type=\"" +
        relations +
        "/sharedStrings\" Target=\"/xl/strings.xml\"/>"
        "<Relationship Id=\"rId7\" Type=\"" +
        relations +
        "/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
        "</Relationships>";
    // The header names as shared strings 0 to 15, each split in two runs
    // and given a reading guide; then the values the rows name.
    std::string strings = declaration + "<sst xmlns=\"" + main + "\" count=\"20\">";
    for (const std::string& name : header) {
        // The cut falls on a multiple of three bytes, so a name made of three-byte UTF-8
        // characters is not split inside one. A name of 15 bytes gives 7 - 1 = 6, two characters
        // in the first run and three in the second.
        const size_t half = name.size() / 2 - (name.size() / 2) % 3;
        // The two runs together are the name. The reading guide has a text element too, and a
        // reader that joined every text it met would add it to the name and no longer know the
        // header.
        strings += "<si><r><rPr><b/><sz val=\"11\"/></rPr><t>" + name.substr(0, half) +
                   "</t></r><r><t>" + name.substr(half) +
                   "</t></r><rPh sb=\"0\" eb=\"2\"><t>ヨミ</t></rPh>"
                   "<phoneticPr fontId=\"1\"/></si>";
    }
    // String 16 has the named entities and character references in hexadecimal and decimal. In 18,
    // _x000D__x000A_ stands for CR LF and _xD842__xDFB7_ for the two halves of one character,
    // while _x00zz_ is no escape and has to stay as it is. String 19 is an empty element.
    strings +=
        "<si><t>山田 &amp; 佐藤 &lt;特許&gt; &quot;事務所&quot; &apos;東&apos; "
        "&#x20BB7;&#26412;</t></si>"                                         // 16
        "<si><t xml:space=\"preserve\">  先頭と末尾  </t></si>"              // 17
        "<si><t>一行目_x000D__x000A_二行目 _xD842__xDFB7_ _x00zz_</t></si>"  // 18
        "<si><t/></si>"                                                      // 19
        "</sst>";
    // A decoy: this sheet is in the file named sheet1.xml but second in the workbook. Read by
    // mistake, its single cell would not pass as the header.
    const std::string memo = declaration + "<worksheet xmlns=\"" + main +
                             "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>メモ"
                             "</t></is></c></row></sheetData></worksheet>";
    const std::string sheet = declaration + "<x:worksheet xmlns:x=\"" + main +
                              "\"><x:dimension ref=\"A1:Q9\"/><x:sheetData>" + rows +
                              "</x:sheetData><!-- saved --></x:worksheet>";
    return StoredZip({{"[Content_Types].xml", declaration + "<Types/>"},
                      {"xl/workbook.xml", workbook},
                      {"xl/_rels/workbook.xml.rels", workbook_relations},
                      {"xl/worksheets/sheet1.xml", memo},
                      {"xl/strings.xml", strings},
                      {"xl/worksheets/sheet2.xml", sheet}});
}

std::vector<std::string> HeaderNames() {
    return {ColumnNames.begin(), ColumnNames.end()};
}

std::string HeaderRow() {
    std::string row = "<x:row r=\"1\" spans=\"1:16\">";
    // Each header cell holds the index of a shared string, not text: cell A1 names string 0 and P1
    // names string 15. The row therefore works only in a book from HandMadeBook, which puts the
    // header names first. One letter is enough for sixteen columns.
    for (int c = 0; c < kColumnCount; ++c) {
        const std::string column(1, static_cast<char>('A' + c));
        row +=
            "<x:c r=\"" + column + "1\" s=\"1\" t=\"s\"><x:v>" + std::to_string(c) + "</x:v></x:c>";
    }
    return row + "</x:row>";
}

// The text with its ampersands as XML spells them.
std::string AmpersandsEscaped(std::string text) {
    // The step of 5 is the length of the replacement, so the ampersand just written is not found
    // again. Without it the loop would never end. Other markup characters are left alone, so the
    // text must not hold an opening angle bracket.
    for (size_t at = 0; (at = text.find('&', at)) != std::string::npos; at += 5) {
        text.replace(at, 1, "&amp;");
    }
    return text;
}

// The reference places the cell, so callers can leave out the cells before it: a row with just P2
// has fifteen empty columns.
std::string InlineCell(const std::string& reference, const std::string& text) {
    return "<x:c r=\"" + reference + "\" t=\"inlineStr\"><x:is><x:t>" + AmpersandsEscaped(text) +
           "</x:t></x:is></x:c>";
}

TEST_F(PreviousFileTest, BookSavedBySpreadsheetProgramReadsAsItsCellsShow) {
    const std::string address = Address(kSite, "77", "8801");
    // Row 2: a number, references, a left-out cell (C2), formatted runs of
    // an inline string, a formula's text, spaces kept, escapes. Row 5:
    // cells without references. Rows 6 to 8: an empty row, a row with the
    // user's note right of the sixteenth column, a row of empty strings.
    std::string rows = HeaderRow();
    // A2 has no type and is read as its digits. B2 and F2 to H2 name the shared strings 16 to 19,
    // E2 shows the formula's stored result and not the formula, and the missing C2 has to leave
    // the third column empty instead of moving D2 to the left.
    rows +=
        "<x:row r=\"2\"><x:c r=\"A2\" s=\"2\"><x:v>12345</x:v></x:c>"
        "<x:c r=\"B2\" t=\"s\"><x:v>16</x:v></x:c>"
        "<x:c r=\"D2\" t=\"inlineStr\"><x:is><x:r><x:t>特許</x:t></x:r><x:r><x:rPr><x:i/>"
        "</x:rPr><x:t xml:space=\"preserve\"> 事務所</x:t></x:r></x:is></x:c>"
        "<x:c r=\"E2\" t=\"str\"><x:f>\"100-\"&amp;\"0013\"</x:f><x:v>100-0013</x:v></x:c>"
        "<x:c r=\"F2\" t=\"s\"><x:v>17</x:v></x:c>"
        "<x:c r=\"G2\" t=\"s\"><x:v>18</x:v></x:c>"
        "<x:c r=\"H2\" t=\"s\"><x:v>19</x:v></x:c>" +
        InlineCell("P2", address) + "</x:row>";
    // Row numbers 3 and 4 do not occur at all, and they give neither records nor errors. The cells
    // here have no references, so their order alone puts them in columns 1 to 16.
    rows += "<x:row r=\"5\">";
    for (int c = 0; c < kColumnCount - 1; ++c) {
        rows += "<x:c t=\"inlineStr\"><x:is><x:t>値" + std::to_string(c) + "</x:t></x:is></x:c>";
    }
    rows += "<x:c t=\"inlineStr\"><x:is><x:t>" + AmpersandsEscaped(Address(kSite, "78", "8802")) +
            "</x:t></x:is></x:c></x:row>";
    rows += "<x:row r=\"6\" spans=\"1:16\" ht=\"20\"/>";
    // The address alone makes a full record; the text in column Q lies beyond the sixteen columns
    // and is dropped.
    rows += "<x:row r=\"7\">" + InlineCell("P7", Address(kSite, "79", "8803")) +
            InlineCell("Q7", "余り") + "</x:row>";
    // Cells that are present but empty count like no cells: the row is skipped, and the book is
    // not refused for lacking an address there.
    rows += "<x:row r=\"8\">" + InlineCell("A8", "") + InlineCell("Q8", "") + "</x:row>";
    const std::string path = Path("弁理士一覧.xlsx");
    WriteBytes(path, HandMadeBook(HeaderNames(), rows));

    Result<PreviousFile> read = ReadPreviousFile(path, kSite);
    ASSERT_TRUE(read.ok()) << static_cast<int>(read.error().kind);
    EXPECT_EQ(read->form, FileForm::kXlsx);
    // Rows 2, 5 and 7 are the records.
    ASSERT_EQ(read->records.size(), 3u);
    Record first;
    first[0] = "12345";
    first[1] = "山田 & 佐藤 <特許> \"事務所\" '東' 𠮷本";
    first[3] = "特許 事務所";
    first[4] = "100-0013";
    first[5] = "  先頭と末尾  ";
    // The escapes of string 18 are decoded: CR LF between the two lines, then the single character
    // from the pair, then the text that only looked like an escape.
    first[6] = "一行目\r\n二行目 𠮷 _x00zz_";
    first[15] = address;
    EXPECT_EQ(read->records[0].values, first);
    EXPECT_EQ(read->records[0].identity, (EntryIdentity{"77", "8801"}));
    Record second;
    for (int c = 0; c < kColumnCount - 1; ++c) {
        second[c] = "値" + std::to_string(c);
    }
    second[15] = Address(kSite, "78", "8802");
    EXPECT_EQ(read->records[1].values, second);
    Record noted;
    noted[15] = Address(kSite, "79", "8803");
    EXPECT_EQ(read->records[2].values, noted);
    EXPECT_EQ(read->records[2].identity, (EntryIdentity{"79", "8803"}));
    EXPECT_TRUE(IsResultFileOf(path, kSite));
}

TEST_F(PreviousFileTest, FilesThatAreNoResultFileAreRefused) {
    const std::string book_path = Path("本物.xlsx");
    ASSERT_TRUE(WriteResult(FileForm::kXlsx, book_path, {RecordWith("山田", 1)}).ok());
    const std::string book = test::ReadFile(book_path);
    std::vector<std::string> short_header = HeaderNames();
    // Fifteen of the sixteen names. The line built from them ends in a comma, so its sixteenth
    // field is there but empty, and that is not accepted as a header.
    short_header.pop_back();
    std::string short_header_line;
    for (const std::string& name : short_header) {
        short_header_line += "\"" + name + "\",";
    }
    std::string header_line;
    for (const std::string& name : HeaderNames()) {
        header_line += (header_line.empty() ? "\"" : ",\"") + name + "\"";
    }
    std::string record_line;
    for (const std::string& value : RecordWith("山田", 1)) {
        record_line += "\"" + value + "\",";
    }
    // Takes off the last comma, so that a case can add a seventeenth field with its own comma.
    record_line.pop_back();
    std::string header_with_note = HeaderRow();
    // The cell has to go in before the closing tag, whose length is counted back from the end of
    // the row.
    header_with_note.insert(header_with_note.size() - std::string("</x:row>").size(),
                            InlineCell("Q1", "メモ"));
    // A row that would pass as a record below a header. As the first row it shows that a book
    // without a header is refused even if its contents fit.
    std::string record_row = "<x:row r=\"1\">" + InlineCell("A1", "1") +
                             InlineCell("P1", Address(kSite, "1", "2")) + "</x:row>";
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Text in a seventeenth header cell is enough to refuse a file. Blank cells there are another
    // matter: a test further down widens every row with them and is accepted.
    const Case cases[] = {
        {"another CSV's header", Utf8ToCp932("\"名前\",\"住所\"\r\n\"山田\",\"東京\"\r\n")},
        {"another UTF-8 CSV's header", "\xEF\xBB\xBF\"名前\",\"住所\"\r\n"},
        {"a header a column short", Utf8ToCp932(short_header_line + "\r\n")},
        {"a header with a column of the user's",
         Utf8ToCp932(header_line + ",\"メモ\"\r\n" + record_line + ",\"電話済み\"\r\n")},
        {"a UTF-8 header with a column of the user's",
         header_line + ",メモ\n" + record_line + ",電話済み\n"},
        {"a book whose header has a column of the user's",
         HandMadeBook(HeaderNames(), header_with_note)},
        {"an empty file", ""},
        {"a text file", "弁理士の一覧です。\n"},
        {"a zip of other things", StoredZip({{"readme.txt", "こんにちは"}})},
        {"a book cut short", book.substr(0, book.size() / 2)},
        {"a book whose parts fail their checksum",
         StoredZip({{"xl/workbook.xml", "<workbook/>"}}, true)},
        {"a book's first row no header", HandMadeBook(HeaderNames(), record_row)},
        {"a book with a broken tag", HandMadeBook(HeaderNames(), HeaderRow() + "<x:row r=\"2\"")},
        {"a book with an unknown entity",
         HandMadeBook(HeaderNames(), HeaderRow() + "<x:row><x:c r=\"A2\" t=\"inlineStr\"><x:is>"
                                                   "<x:t>&nbsp;</x:t></x:is></x:c></x:row>")},
        {"a book naming a shared string it lacks",
         HandMadeBook(HeaderNames(), HeaderRow() + "<x:row><x:c r=\"A2\" t=\"s\"><x:v>99</x:v>"
                                                   "</x:c></x:row>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ending says nothing about the form, so CSV and book alike have to be told by their
        // bytes. Every case overwrites this same file.
        const std::string path = Path("前回 分.dat");
        WriteBytes(path, c.bytes);
        Result<PreviousFile> read = ReadPreviousFile(path, kSite);
        // The error is read next, which needs a result that failed.
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().kind, ErrorKind::kPreviousNotResultFile);
        EXPECT_EQ(read.error().detail, path);
        EXPECT_FALSE(IsResultFileOf(path, kSite));
    }
}

TEST_F(PreviousFileTest, RecordOfAnotherSiteRefusesTheFile) {
    Record other = RecordWith("鈴木", 2);
    // The address has the same shape as the other one and differs just in its host. It is in the
    // second record, so one foreign record behind a good one is enough to refuse the file.
    Field(other, Column::PageUrl) = Address("http://192.0.2.1:8080", "1", "2");
    for (const FormCase& form : kForms) {
        SCOPED_TRACE(form.name);
        const std::string path = Path(form.name);
        ASSERT_TRUE(WriteResult(form.form, path, {RecordWith("山田", 1), other}).ok());
        Result<PreviousFile> read = ReadPreviousFile(path, kSite);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().kind, ErrorKind::kPreviousOtherSite);
        EXPECT_EQ(read.error().detail, path);
        // A foreign record makes the quick check say no as well, unlike rows that cannot be read,
        // where it still says yes.
        EXPECT_FALSE(IsResultFileOf(path, kSite));
    }
}

TEST_F(PreviousFileTest, MissingFileGivesTheFilesOwnError) {
    Result<PreviousFile> read = ReadPreviousFile(Path("ない.csv"), kSite);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, ErrorKind::kNoSuchFile);
    // A missing file is no error for the quick check: it answers no, while the full read tells the
    // cause.
    EXPECT_FALSE(IsResultFileOf(Path("ない.csv"), kSite));
}

// A sheet as a spreadsheet program holds it: the header row, then a row
// per record, each row its cells' UTF-8 texts.
using Sheet = std::vector<std::vector<std::string>>;

Sheet SheetOf(const std::vector<Record>& records) {
    // The header is row 0, so record i stands in row i + 1; the edits in the tests below count on
    // that.
    Sheet sheet{HeaderNames()};
    for (const Record& record : records) {
        sheet.emplace_back(record.begin(), record.end());
    }
    return sheet;
}

// How a spreadsheet program writes a sheet as CSV: which cells it quotes
// (every one, every text cell with numbers bare, or only those that need
// it), its text, line ends and whether the last line has one.
enum class Quotes { kEvery, kText, kNeeded };

// The defaults are one plain way of saving, and each case names just what it changes.
struct SaveWay {
    Quotes quotes = Quotes::kText;
    CsvText text = CsvText::kCp932;
    bool byte_order_mark = false;
    std::string line_end = "\r\n";
    bool last_line_end = true;
};

// Digits alone count, and at least one. 0120 is a number here, while 03-1234-1001 and an empty
// cell are not.
bool IsNumber(const std::string& value) {
    return !value.empty() &&
           std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; });
}

std::string SavedCell(const std::string& value, Quotes quotes) {
    // A comma, quote or line break forces quotes in every way of saving. Otherwise it depends on
    // the way: with kText 10001 and an empty cell stay bare and 03-1234-1001 is quoted, with
    // kNeeded all three stay bare, and with kEvery all three are quoted.
    const bool needed = value.find_first_of(",\"\r\n") != std::string::npos;
    const bool text = !value.empty() && !IsNumber(value);
    if (!needed && (quotes == Quotes::kNeeded || (quotes == Quotes::kText && !text))) {
        return value;
    }
    std::string quoted = "\"";
    for (const char c : value) {
        // A quote inside a quoted cell is written twice, which is how a CSV reader tells it from
        // the closing one.
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

std::string SavedCsv(const Sheet& sheet, const SaveWay& way) {
    std::string text;
    for (size_t r = 0; r < sheet.size(); ++r) {
        for (size_t c = 0; c < sheet[r].size(); ++c) {
            text += (c == 0 ? "" : ",") + SavedCell(sheet[r][c], way.quotes);
        }
        // Lines before the last have to be closed in any case, as they would run together
        // otherwise. Only the last one follows the setting.
        if (r + 1 < sheet.size() || way.last_line_end) {
            text += way.line_end;
        }
    }
    if (way.text == CsvText::kCp932) {
        // The text is converted before the mark goes in front, so the three bytes of the mark stay
        // as they are. That makes Shift-JIS behind a UTF-8 mark possible, which one of the cases
        // uses.
        text = Utf8ToCp932(text);
    }
    return (way.byte_order_mark ? "\xEF\xBB\xBF" : "") + text;
}

// Records whose values a spreadsheet program may save bare, quoted or
// with their quotes doubled.
std::vector<Record> SpreadsheetRecords() {
    // The names and offices cover the ways of quoting: plain text, a comma inside, quotes inside
    // and nothing at all. Their digits-only registration numbers are the cells kText leaves bare.
    std::vector<Record> records{RecordWith("山田 太郎", 1), RecordWith("山田, 佐藤", 2),
                                RecordWith("\"特許\" 事務所", 3), RecordWith("", 4)};
    Field(records[0], Column::Postcode) = "〒100-0013";
    Field(records[1], Column::RegistrationDate) = "2001/04/01";
    return records;
}

TEST_F(PreviousFileTest, CsvSavedAgainBySpreadsheetProgramReadsEveryRecord) {
    const std::vector<Record> records = SpreadsheetRecords();
    struct Case {
        const char* what;
        SaveWay way;
        FileForm form;
        // A plain function pointer is enough, since none of the edits captures anything.
        void (*edit)(Sheet&);  // what the user did to the sheet before saving
    };
    const auto unchanged = [](Sheet&) {};
    const Case cases[] = {
        {"text quoted, numbers bare", {}, FileForm::kShiftJisCsv, unchanged},
        {"quoted only where needed",
         {.quotes = Quotes::kNeeded},
         FileForm::kShiftJisCsv,
         unchanged},
        {"LF line ends", {.line_end = "\n"}, FileForm::kShiftJisCsv, unchanged},
        {"CR LF, no line end after the last",
         {.last_line_end = false},
         FileForm::kShiftJisCsv,
         unchanged},
        {"LF, no line end after the last",
         {.line_end = "\n", .last_line_end = false},
         FileForm::kShiftJisCsv,
         unchanged},
        {"UTF-8 without a byte order mark",
         {.text = CsvText::kUtf8},
         FileForm::kUtf8Csv,
         unchanged},
        {"UTF-8 behind a byte order mark, LF",
         {.text = CsvText::kUtf8, .byte_order_mark = true, .line_end = "\n"},
         FileForm::kUtf8Csv,
         unchanged},
        {"Shift-JIS behind a byte order mark",
         {.quotes = Quotes::kEvery, .byte_order_mark = true},
         FileForm::kShiftJisCsv,
         unchanged},
        {"empty rows at the end",
         {},
         FileForm::kShiftJisCsv,
         [](Sheet& sheet) {
             // Two kinds of empty row: sixteen blank cells give a line of fifteen commas, and one
             // blank cell gives a line with nothing on it. Neither is a record, and neither may
             // refuse the file.
             sheet.push_back(std::vector<std::string>(kColumnCount));
             sheet.push_back({""});
         }},
        {"a note right of one record",
         {.quotes = Quotes::kEvery},
         FileForm::kShiftJisCsv,
         [](Sheet& sheet) { sheet[2].push_back("電話で確認済み, 4月"); }},
        {"every row as wide as the noted one, the header too",
         {.line_end = "\n"},
         FileForm::kShiftJisCsv,
         [](Sheet& sheet) {
             // Every row grows to eighteen cells, the header included, as when a program saves a
             // rectangle. The two blank header cells must not spoil the header, and the note in
             // the last cell of the third record must not end up in its values.
             for (std::vector<std::string>& row : sheet) {
                 row.resize(kColumnCount + 2);
             }
             sheet[3].back() = "移転予定";
         }},
        {"a note over two lines",
         {.text = CsvText::kUtf8},
         FileForm::kUtf8Csv,
         [](Sheet& sheet) { sheet[1].push_back("一行目\r\n二行目"); }},
        {"the program's own lines: a comma after every field",
         {.quotes = Quotes::kEvery, .text = CsvText::kUtf8, .byte_order_mark = true},
         FileForm::kUtf8Csv,
         [](Sheet& sheet) {
             // Starts at 1 to leave the header at sixteen cells, so records are wider than the
             // header they stand under.
             for (size_t r = 1; r < sheet.size(); ++r) {
                 sheet[r].emplace_back();
             }
         }},
    };
    const std::string path = Path("弁理士一覧 (表計算ソフトで保存).csv");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sheet is built anew for each case, so an edit does not carry over to the next one.
        Sheet sheet = SheetOf(records);
        c.edit(sheet);
        WriteBytes(path, SavedCsv(sheet, c.way));
        Result<PreviousFile> read = ReadPreviousFile(path, kSite);
        ASSERT_TRUE(read.ok()) << static_cast<int>(read.error().kind) << " " << read.error().detail;
        // The form follows from the encoding found in the file, not from the mark: Shift-JIS
        // behind a UTF-8 mark is still kShiftJisCsv.
        EXPECT_EQ(read->form, c.form);
        ASSERT_EQ(read->records.size(), records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(read->records[i].values, records[i]) << "record " << i;
        }
        EXPECT_TRUE(IsResultFileOf(path, kSite));
    }
}

// Every row that is no record refuses the file: taken, the update would
// write a file without it. The first lines are named as the user sees them
// numbered, and how many more there are.
TEST_F(PreviousFileTest, RowsThatAreNoRecordRefuseTheFileNamingThem) {
    const SaveWay utf8{.quotes = Quotes::kEvery, .text = CsvText::kUtf8};
    const std::string header = SavedCsv({HeaderNames()}, utf8);
    // Takes row 1, the record, without the header in row 0. The line comes with its CR LF, so
    // cases can join good lines and broken ones freely.
    const std::string good = SavedCsv({SheetOf({RecordWith("山田", 1)})[1]}, utf8);
    // Fifteen filled fields, each with its comma. With an address behind them they are a full
    // record; with a line end behind them the sixteenth field is empty, and so the address is
    // missing.
    std::string fifteen;
    for (int i = 0; i < kColumnCount - 1; ++i) {
        fifteen += "\"x\",";
    }
    const std::string address = "\"" + Address(kSite, "5", "6") + "\"";
    struct Case {
        const char* what;
        std::string rows;  // after the header, which is line 1; UTF-8
        const char* lines;
        int more;
    };
    const Case cases[] = {
        {"a column short", good + fifteen + "\r\n" + good, "3", 0},
        {"a column put in before the address", fifteen + "\"挿入\"," + address + "\r\n", "2", 0},
        {"not quoted, and short", good + "山田,東京\r\n", "3", 0},
        {"an address that names no entry",
         fifteen + "\"" + kSite + "/area/search2.php?&search=2\"\r\n", "2", 0},
        {"text after a closing quote", good + "\"山田\"様," + fifteen + address + "\r\n" + good,
         "3", 0},
        {"the last line cut short", good + good.substr(0, good.size() / 2), "3", 0},
        {"after a note over three lines",
         fifteen + address + ",\"一\r\n二\n三\"\r\n" + fifteen + "\r\n", "5", 0},
        {"six of them", good + "x\r\n" + good + "x\nx\nx\n" + good + "x\nx\n", "3、5、6、7、9", 1},
    };
    const std::string path = Path("弁理士一覧 (手直し).csv");
    for (const CsvText text : {CsvText::kCp932, CsvText::kUtf8}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (text == CsvText::kUtf8 ? ", UTF-8" : ""));
            const std::string bytes = header + c.rows;
            // The line numbers have to come out the same in both encodings, so the same rows are
            // written once as they are and once converted as a whole.
            WriteBytes(path, text == CsvText::kUtf8 ? bytes : Utf8ToCp932(bytes));
            Result<PreviousFile> read = ReadPreviousFile(path, kSite);
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error().kind, ErrorKind::kPreviousUnreadableRows);
            // The message has two wordings, and the one with a count is used just when some lines
            // are left unnamed.
            EXPECT_EQ(read.error().detail,
                      c.more > 0 ? Formatted(msg::kUnreadableLinesMoreFormat, path.c_str(), c.lines,
                                             c.more)
                                 : Formatted(msg::kUnreadableLinesFormat, path.c_str(), c.lines));
            // The file is still recognized as a result file of this site. This tells a file the
            // user has damaged from one that never was a result file.
            EXPECT_TRUE(IsResultFileOf(path, kSite));
        }
    }
}

TEST_F(PreviousFileTest, BookRowsThatAreNoRecordRefuseTheBookNamingThem) {
    // Row 2 is good. Row 4 has three cells and no address, row 7 has an address without serials,
    // and row 9 has a note beyond the columns and nothing else. Unlike a row of empty strings,
    // such a note refuses the book.
    const std::string rows =
        HeaderRow() + "<x:row r=\"2\">" + InlineCell("P2", Address(kSite, "1", "2")) +
        "</x:row><x:row r=\"4\">" + InlineCell("A4", "1") + InlineCell("B4", "2") +
        InlineCell("C4", "3") + "</x:row><x:row r=\"7\">" +
        InlineCell("P7", kSite + "/area/search2.php?&search=2") + "</x:row><x:row r=\"9\">" +
        InlineCell("Q9", "メモだけ") + "</x:row>";
    const std::string path = Path("弁理士一覧 (手直し).xlsx");
    WriteBytes(path, HandMadeBook(HeaderNames(), rows));
    Result<PreviousFile> read = ReadPreviousFile(path, kSite);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, ErrorKind::kPreviousUnreadableRows);
    // The numbers are those the rows carry, which the user sees in the margin. Counting the rows
    // present would give 3, 4 and 5.
    EXPECT_EQ(read.error().detail, Formatted(msg::kUnreadableLinesFormat, path.c_str(), "4、7、9"));
    EXPECT_TRUE(IsResultFileOf(path, kSite));
}

// The part of a records file a journal vouches for: a line cut short
// beyond it is no concern of a run that goes on from there.
TEST_F(PreviousFileTest, RecordsUpToALengthLeaveWhatFollowsAlone) {
    const std::string path = Path("記録 途中.csv");
    ASSERT_TRUE(
        WriteResult(FileForm::kUtf8Csv, path, {RecordWith("山田", 1), RecordWith("鈴木", 2)}).ok());
    const std::string whole = test::ReadFile(path);
    // The header and the first record: the search for the line end starts at the first record's
    // name, so it skips the one after the header, and + 2 takes in the CR LF.
    const std::string first_two = whole.substr(0, whole.find("\r\n", whole.find("山田")) + 2);
    // Appends the first 20 bytes of the second record again, a line that breaks off with no line
    // end.
    WriteBytes(path, whole + whole.substr(first_two.size(), 20));
    struct Case {
        std::int64_t length;
        size_t records;
    };
    // The first length ends after record 1 and leaves a whole record unread; the second ends just
    // before the broken piece. Both fall on the end of a line.
    for (const Case& c : {Case{static_cast<std::int64_t>(first_two.size()), 1},
                          Case{static_cast<std::int64_t>(whole.size()), 2}}) {
        Result<std::vector<PreviousRecord>> read = ReadRecordsUpTo(path, c.length, kSite);
        ASSERT_TRUE(read.ok()) << c.length;
        ASSERT_EQ(read->size(), c.records);
        // The count also serves as the number the last record was made with: 1 for the first name
        // and 2 for the second.
        EXPECT_EQ(read->back().values, RecordWith(c.records == 1 ? "山田" : "鈴木", c.records));
    }
    // The same file read without a limit is refused for the broken piece, so it is the length that
    // kept it out above.
    EXPECT_EQ(ReadPreviousFile(path, kSite).error().kind, ErrorKind::kPreviousUnreadableRows);
}

TEST(IdentityInAddressTest, TakesBothSerialsWhereverTheyStand) {
    struct Case {
        const char* what;
        std::string address;
        // Both serials have to be there and not empty; with one of them lacking there is no
        // identity at all, not half of one.
        std::optional<EntryIdentity> identity;
    };
    const std::string detail = "http://h/area/search2.php?";
    // A parameter counts by its whole name. The text serial=12 also occurs inside
    // office_serial=12, and that must not be taken for the second serial. The page matters as
    // well: search1.php gives no identity even with both serials present.
    const Case cases[] = {
        {"as the site writes it", detail + "&office_serial=12&serial=34&search=2&kensaku=1",
         EntryIdentity{"12", "34"}},
        {"order swapped", detail + "serial=34&office_serial=12", EntryIdentity{"12", "34"}},
        {"first after the question mark", detail + "office_serial=5&serial=6",
         EntryIdentity{"5", "6"}},
        {"serial missing", detail + "&office_serial=12&search=2", std::nullopt},
        {"office serial missing", detail + "&serial=34&search=2", std::nullopt},
        {"office serial empty", detail + "&office_serial=&serial=34", std::nullopt},
        {"serial empty", detail + "&office_serial=12&serial=&search=2", std::nullopt},
        {"serial only inside office_serial", detail + "&office_serial=12", std::nullopt},
        {"another page", "http://h/area/search1.php?&office_serial=1&serial=2", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IdentityInAddress(c.address), c.identity) << c.what;
    }
}

TEST_F(PreviousFileTest, LargeFileThatIsNoResultFileIsRefusedAtItsStart) {
    const std::string path = Path("大きな ファイル.bin");
    {
        // Mostly a hole: its first bytes are no header, the rest costs no
        // writing here but all of its length to read.
        std::ofstream out(Utf8Path(path), std::ios::binary);
        // Zip files also start with the letters PK, so the file is not ruled out by its first two
        // bytes.
        out << "PK no header here";
        // Seeks to the last byte of 100 MiB, offset 104857599, and writes a single one there,
        // which gives the file its full length. The stream closes at the end of the block, so the
        // bytes are in the file before it is read.
        out.seekp((100 << 20) - 1);
        out.put('\0');
    }
    using Clock = std::chrono::steady_clock;
    // What reading it whole takes, as the yardstick for the machine it runs on.
    const Clock::time_point whole_start = Clock::now();
    std::string whole;
    ASSERT_TRUE(LoadText(path, whole).ok());
    const Clock::duration whole_time = Clock::now() - whole_start;
    // The yardstick is worthless if the file was not read to its end, so a wrong size stops the
    // test.
    ASSERT_EQ(whole.size(), 100u << 20);
    // Clearing alone keeps the capacity; shrinking asks for the 100 MiB to be given back before
    // the timed tries.
    whole.clear();
    whole.shrink_to_fit();

    // The best of a few tries: other work on the machine only slows one down.
    Clock::duration best = Clock::duration::max();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Clock::time_point start = Clock::now();
        EXPECT_FALSE(IsResultFileOf(path, kSite));
        best = std::min(best, Clock::now() - start);
    }
    // The check may take less than a tenth of a full read. The limit is relative because a fixed
    // time would fail on a slow machine or let a full read pass on a fast one.
    EXPECT_LT(best * 10, whole_time) << "the file was read further than its start";
}

}  // namespace
}  // namespace palvenor
