// Detail pages rich in awkward text, scanned and written as a run does: the
// Shift-JIS file must stay byte for byte the checked copy, which was made
// before the scans kept their values in UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "book_check.h"
#include "core/run/excel_book.h"
#include "core/run/result_file.h"
#include "core/site/detail_page.h"
#include "core/text/cp932.h"
#include "core/text/lines.h"
#include "engine_fixture.h"
#include "file_text.h"

namespace palvenor::test {
namespace {

const char kPages[] = PALVENOR_TEST_DATA "/edge_pages";
const char kChecked[] = PALVENOR_TEST_DATA "/edge_pages.csv";

std::vector<std::filesystem::path> PageFiles() {
    std::vector<std::filesystem::path> pages;
    for (const auto& entry : std::filesystem::directory_iterator(kPages)) {
        pages.push_back(entry.path());
    }
    std::ranges::sort(pages);
    return pages;
}

// Every page in name order, one cleaned-line cache for all as in a run.
std::string WriteEdgePages(const std::string& path, CsvText text = CsvText::kCp932) {
    ResultFile file;
    EXPECT_TRUE(file.Open(path, text).ok());
    EXPECT_TRUE(file.WriteHeader().ok());
    CleanedLines cleaned;
    std::vector<std::string_view> lines;
    for (const std::filesystem::path& page_path : PageFiles()) {
        const std::string page = ReadFile(page_path.string());
        SplitLineViews(page, lines);
        const DetailRecord scanned =
            ScanDetailLines(lines, "http://127.0.0.1/" + page_path.filename().string(), cleaned);
        EXPECT_TRUE(file.WriteRecord(scanned.record).ok());
    }
    EXPECT_TRUE(file.Close().ok());
    return ReadFile(path);
}

TEST(EdgePagesTest, ShiftJisFileIsTheCheckedCopy) {
    const std::string dir = MakeTempDir();
    const std::string written = WriteEdgePages(dir + "/保存 先 弁理士一覧.csv");
    if (std::getenv("PALVENOR_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(kChecked, std::ios::binary) << written;
    }
    EXPECT_EQ(PageFiles().size(), 7u);
    EXPECT_TRUE(written == ReadFile(kChecked)) << "the file differs from " << kChecked;
    std::filesystem::remove_all(dir);
}

// The record lines of a file: its fields, the header line aside.
std::vector<std::vector<std::string>> RecordLines(const std::string& csv) {
    std::vector<std::vector<std::string>> records;
    size_t start = csv.find("\r\n") + 2;
    for (size_t end = csv.find("\r\n", start); end != std::string::npos;
         start = end + 2, end = csv.find("\r\n", start)) {
        records.push_back(RecordFields(csv.substr(start, end - start)));
    }
    return records;
}

// Where code page 932 has no form or cuts a value, the UTF-8 form keeps the
// page's text; the same records, columns and quoting otherwise.
TEST(EdgePagesTest, Utf8FileKeepsThePageText) {
    const std::string dir = MakeTempDir();
    const std::string utf8 = WriteEdgePages(dir + "/保存 先 弁理士一覧 utf8.csv", CsvText::kUtf8);
    const std::string sjis = WriteEdgePages(dir + "/保存 先 弁理士一覧.csv");
    ASSERT_TRUE(utf8.starts_with("\xEF\xBB\xBF\"登録番号\",\"弁理士名\","));
    const auto utf8_records = RecordLines(utf8);
    const auto sjis_records = RecordLines(sjis);
    ASSERT_EQ(utf8_records.size(), 7u);
    ASSERT_EQ(sjis_records.size(), 7u);
    const struct {
        size_t record;
        Column column;
        std::string utf8;
        std::string sjis;  // written here in UTF-8
    } cases[] = {
        {0, Column::Name, "𠮷田　恵子", "?田　恵子"},
        {3, Column::Name, "髙橋　〜太郎", "髙橋　?太郎"},
        {3, Column::Office, "CaféMüller特許事務所〜東京〜", "CafeMuller特許事務所?東京?"},
        {3, Column::Postcode, "〒100−0001", "〒100?0001"},
        {3, Column::Address, "東京都千代田区千代田1−2−3 Ｗ〜ビル",
         "東京都千代田区千代田1?2?3 Ｗ?ビル"},
        {3, Column::Phone, "０３−１２３４−５６７８", "０３?１２３４?５６７８"},
        {3, Column::Specialities, "=HYPERLINK(\"http://127.0.0.1/\",\"x\")",
         "=HYPERLINK(\"http://127.0.0.1/\",\"x\")"},
        {4, Column::Name, "𠮷野　😀子", "?野　?子"},
        {4, Column::Postcode, "〒５３０－", "〒５３０－"},
        {4, Column::Address, "0001 大阪府大阪市北区梅田1丁目1-3 (大阪駅前第3ビル)",
         "0001 大阪府大阪市北区梅田1丁目1-3 (大阪駅前第3ビル)"},
        {5, Column::Postcode, "〒060-0001 ", "〒060-0001 "},
        {6, Column::Name, "", ""},
        {6, Column::Office, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD中野特許事務所",
         "???中野特許事務所"},
    };
    for (const auto& c : cases) {
        const size_t column = ColumnIndex(c.column);
        EXPECT_EQ(utf8_records[c.record][column], c.utf8) << c.record << " " << column;
        EXPECT_EQ(sjis_records[c.record][column], Utf8ToCp932(c.sjis)) << c.record << " " << column;
    }
    std::filesystem::remove_all(dir);
}

// The book made of the UTF-8 file holds its texts as text cells, a name
// beyond the BMP and values that start with = + - @ among them, and nothing
// else is left in the folder.
TEST(EdgePagesTest, ExcelBookHoldsTheUtf8FileAsText) {
    const std::string dir = MakeTempDir();
    const std::string folder = dir + "/保存 先";
    std::filesystem::create_directory(folder);
    const std::string records = dir + "/記録 弁理士一覧.csv";
    const std::string csv = WriteEdgePages(records, CsvText::kUtf8);
    for (const char* start : {"\"=", "\"+", "\"-", "\"@", "𠮷"}) {
        EXPECT_NE(csv.find(start), std::string::npos) << start << " is not in the pages";
    }
    const std::string book = folder + "/弁理士一覧.xlsx";
    ASSERT_TRUE(WriteExcelBook(records, book).ok());
    const BookCheck check = CheckBook(book, records);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace palvenor::test
