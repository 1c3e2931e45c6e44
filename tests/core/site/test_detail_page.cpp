// Detail pages into records: every label, the line distances, the postcode
// split and the gathering of the fields handled.
#include <map>

#include "core/journal/page_failure.h"
#include "core/run/detail_step.h"
#include "core/site/record.h"
#include "core/site/site.h"
#include "core/text/cp932.h"
#include "core/text/cp932_text.h"
#include "core/text/lines.h"
#include "engine_fixture.h"

namespace palvenor::test {
namespace {

const char kQuery[] = "&office_serial=7&serial=9&search=2&kensaku=1";
const char kTarget[] = "/area/search2.php?&office_serial=7&serial=9&search=2&kensaku=1";

class DetailPageTest : public EngineFixture {
protected:
    // Serves the page, scans it and gives the record's fields (UTF-8), or
    // nothing when no record was written.
    std::vector<std::string> Scan(const std::string& body, int status = 200) {
        server_.Serve(kTarget, body, status);
        ScanDetailPage(Context(), kQuery);
        const std::string csv = Output();
        if (csv.empty()) {
            return {};
        }
        EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
        std::vector<std::string> fields = RecordFields(csv.substr(0, csv.size() - 2));
        for (std::string& field : fields) {
            field = Cp932ToUtf8(field);
        }
        return fields;
    }
    std::string Address() const { return DetailAddress(config_.site_base, kQuery); }
};

const std::vector<std::string> kFullPage = {
    "<table class=\"detail\">",
    "<tr>",
    "  <td class=\"midashi\">■</td>",
    "<td class=\"name\">山田　太郎</td>",
    "</tr><tr>",
    "<td class=\"kana\">ヤマダ タロウ</td>",
    "</tr><tr>",
    "<td class=\"office\">山田 特許事務所, 東京</td>",
    "<tr>",
    "<td class=\"item\">事務所所在地</td>",
    "<td class=\"sep\">：</td>",
    "<td>〒100-0005　東京都千代田区丸の内１－２－３　丸の内ビル５階</td>",
    "<td class=\"item\">電話番号</td>",
    "<td class=\"sep\">：</td>",
    "<td>０３－１２３４－５６７８</td>",
    "<td class=\"item\">FAX番号</td>",
    "<td class=\"sep\">：</td>",
    "<td></td>",
    "<td class=\"item\">当該事務所における弁理士の就業形態</td>",
    "<td class=\"sep\">：</td>",
    "<td>経営者 （個人事務所）</td>",
    "<td class=\"item\">専門分野</td>",
    "<td class=\"sep\">：</td>",
    "<td>特許 実用新案 意匠</td>",
    "<td class=\"item\">特許庁保有取扱分野情報（特許・実用新案）</td>",
    "<td class=\"value\">",
    "電気・電子<br>",
    "<br>",
    "情報処理<br>",
    "</td>",
    "<td class=\"item\">登録番号</td>",
    "<td class=\"sep\">：</td>",
    "<td>12 345</td>",
    "<td class=\"item\">登録年月日</td>",
    "<td class=\"sep\">：</td>",
    "<td>2005年04月01日</td>",
    "<td class=\"item\">通算登録期間</td>",
    "<td class=\"sep\">：</td>",
    "<td>18年 3ヶ月</td>",
    "<td class=\"item\">資格取得事由</td>",
    "<td>弁理士試験合格</td>",
    "<td class=\"item\">その他資格</td>",
    "<td class=\"sep\">：</td>",
    "<td>技術士 \"情報工学\"</td>",
    "</table>",
    "</html>",
};

TEST_F(DetailPageTest, FullPageFillsEveryColumn) {
    const std::vector<std::string> expected = {
        "12345",
        "山田　太郎",
        "ヤマダタロウ",
        "山田特許事務所,東京",
        "〒100-0005",
        "東京都千代田区丸の内1-2-3 丸の内ビル5階",
        "０３－１２３４－５６７８",
        "",
        "経営者（個人事務所）",
        "特許 実用新案 意匠",
        "電気・電子 情報処理",
        "2005年04月01日",
        "18年3ヶ月",
        "弁理士試験合格",
        "技術士\"情報工学\"",
        Address(),
    };
    EXPECT_EQ(Scan(Page(kFullPage)), expected);
    EXPECT_TRUE(run_->outcome.found_any);
    EXPECT_EQ(run_->outcome.records, 1);
    EXPECT_EQ(run_->outcome.failed_pages, 0);
}

// A page without any of the labels still gives its record, quoted with a
// trailing comma, and is a failed page of its own kind besides: the site may
// have changed form.
TEST_F(DetailPageTest, PageWithoutLabelsGivesItsRecordAndIsCounted) {
    server_.Serve(kTarget, "<p>nothing here</p>\n");
    EXPECT_FALSE(ScanDetailPage(Context(), kQuery)) << "the journal would pass it";
    std::string expected;
    for (int i = 0; i < 15; ++i) {
        expected += "\"\",";
    }
    expected += "\"" + Address() + "\",\r\n";
    EXPECT_EQ(Output(), expected);
    ASSERT_EQ(run_->outcome.failed_pages, 1);
    EXPECT_EQ(run_->outcome.page_failures[0].error,
              (Error{ErrorKind::kPageNotUnderstood, Address(), {}}));
}

struct PageCase {
    const char* name;
    std::vector<std::string> lines;
    std::map<Column, std::string> columns;  // UTF-8; every other column empty
};

const PageCase kPageCases[] = {
    {"LabelAfterBlanksCounts",
     {"\t  <td class=a>電話番号</td>", "x", "03"},
     {{Column::Phone, "03"}}},
    {"UpperCaseTagIsNoLabel", {"<TD class=a>電話番号</TD>", "x", "03"}, {}},
    {"LabelWithoutClassIsNoLabel", {"<td>電話番号</td>", "x", "03"}, {}},
    {"LabelWithColonIsNoLabel", {"<td class=a>電話番号：</td>", "x", "03"}, {}},
    {"SecondLabelWins",
     {"<td class=a>電話番号</td>", "x", "01", "<td class=a>電話番号</td>", "x", "02"},
     {{Column::Phone, "02"}}},
    {"ValueBeyondEndLeavesEmpty", {"<p>", "<td class=a>電話番号</td>", "x"}, {}},
    {"QualificationTakesNextLine",
     {"<td class=a>資格取得事由</td>", "<td>試験 合格</td>"},
     {{Column::QualificationGround, "試験合格"}}},
    {"NameBlockEndingEarlyIsEmpty", {"<td class=a>■</td>", "名", "x", "カナ", "x"}, {}},
    {"NameBlockOnLastLines",
     {"<td class=a>■</td>", "名 前", "x", "カナ) ヨミ)x", "x", "事務 所"},
     {{Column::Name, "名 前"}, {Column::NameReading, "カナヨミ)x"}, {Column::Office, "事務所"}}},
    {"NameOutsideTheBmpKeepsTheRest",
     {"<td class=a>■</td>", "𠮷田　太郎", "x", "ヨシダ", "x", "事務所", "end"},
     {{Column::Name, "?田　太郎"}, {Column::NameReading, "ヨシダ"}, {Column::Office, "事務所"}}},
    {"AddressWithoutPostcode",
     {"<td class=a>事務所所在地</td>", "x", "大阪市北区１－２ ビル"},
     {{Column::Address, "大阪市北区1-2ビル"}}},
    {"PostcodeWithAsciiSpace",
     {"<td class=a>事務所所在地</td>", "x", "〒530-0001 大阪市北区"},
     {{Column::Postcode, "〒530-0001 "}, {Column::Address, "大阪市北区"}}},
    {"ShortPostcodeOnly",
     {"<td class=a>事務所所在地</td>", "x", "〒530"},
     {{Column::Postcode, "〒530"}}},
    {"GatheringStopsBeforeLastLine",
     {"<td class=a>特許庁保有取扱分野情報</td>", "a<br>", "b<br>", "c<br>"},
     {{Column::FieldsHandled, "a b"}}},
    {"GatheringMeetsClosingCell",
     {"<td class=a>特許庁保有取扱分野情報</td>", " </td>", "a", "b"},
     {}},
    {"GatheringMeetsRow", {"<td class=a>特許庁保有取扱分野情報</td>", "<tr>", "a", "b"}, {}},
    {"FieldsLabelMayHoldMore",
     {"<td class=a>注：特許庁保有取扱分野情報 (参考)</td>", "<td>", "", "化学<br>", "</td>"},
     {{Column::FieldsHandled, "化学"}}},
};

class DetailPageCases : public DetailPageTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(DetailPageCases, ColumnsAsExpected) {
    const PageCase& c = GetParam();
    std::vector<std::string> expected(kColumnCount);
    for (const auto& [column, value] : c.columns) {
        expected[ColumnIndex(column)] = value;
    }
    expected[ColumnIndex(Column::PageUrl)] = Address();
    EXPECT_EQ(Scan(Page(c.lines)), expected);
}

INSTANTIATE_TEST_SUITE_P(Pages, DetailPageCases, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DetailPageTest, NoPageNoRecord) {
    // Nothing listens at the address: no page file, no record, the page counted.
    config_.site_base = "http://127.0.0.1:1";
    ScanDetailPage(Context(), kQuery);
    EXPECT_EQ(Output(), "");
    EXPECT_FALSE(run_->outcome.found_any);
    EXPECT_EQ(run_->outcome.failed_pages, 1);
}

TEST_F(DetailPageTest, EmptyPageNoRecord) {
    EXPECT_TRUE(Scan("").empty());
    EXPECT_FALSE(run_->outcome.found_any);
}

TEST_F(DetailPageTest, ErrorPageGivesEmptyRecordAndIsCounted) {
    const std::vector<std::string> fields = Scan("<html>server error</html>\n", 500);
    ASSERT_EQ(fields.size(), 16u);
    EXPECT_EQ(fields[ColumnIndex(Column::PageUrl)], Address());
    EXPECT_EQ(run_->outcome.failed_pages, 1);
    const std::vector<PageFailure> failures = {
        {Address(), {ErrorKind::kHttpStatus, Address(), "HTTP 500"}}};
    EXPECT_EQ(run_->outcome.page_failures, failures);
}

TEST_F(DetailPageTest, StopDuringScanStillGivesTheWholeRecord) {
    // A stop that comes once the page has come whole, while it is read, does
    // not cut its record: the registration number at the end of the page is
    // there. (A stop before that abandons the page.)
    const std::string page =
        Page({"<td class=a>資格取得事由</td>", "合格", "<td class=a>登録番号</td>", "x", "1"});
    host_.stop_when = [this, whole = page.size()] {
        std::error_code error;
        return std::filesystem::file_size(config_.page_file_path, error) >= whole && !error;
    };
    const std::vector<std::string> fields = Scan(page);
    EXPECT_TRUE(run_->StopRequested()) << "the stop was not up once the page had come";
    ASSERT_EQ(fields.size(), 16u);
    EXPECT_EQ(fields[ColumnIndex(Column::QualificationGround)], "合格");
    EXPECT_EQ(fields[ColumnIndex(Column::RegistrationNumber)], "1");
    EXPECT_TRUE(run_->outcome.found_any);
}

// A run remembers cleaned lines by position from one page to the next. That
// must never leak into another page's record: pages that put other lines at
// the same positions, scanned one after another through one cache, each give
// the record a scan of their own gives.
TEST(CleanedLinesAcrossPages, EachPageGetsItsOwnRecord) {
    std::vector<std::vector<std::string>> pages = {kFullPage};
    std::vector<std::string> swapped = kFullPage;  // the phone and fax labels trade places
    std::swap(swapped[12], swapped[15]);
    pages.push_back(swapped);
    std::vector<std::string> shifted = kFullPage;
    shifted.insert(shifted.begin(), "<p>");
    pages.push_back(shifted);
    std::vector<std::string> long_name = kFullPage;  // too long to be remembered
    long_name[3] = "<td class=\"name\">" + std::string(300, 'N') + "</td>";
    pages.push_back(long_name);
    std::vector<std::string> deep(300, "<td class=\"pad\">・</td>");  // labels past the limit
    deep.insert(deep.end(), kFullPage.begin(), kFullPage.end());
    pages.push_back(deep);
    for (const PageCase& c : kPageCases) {
        pages.push_back(c.lines);
    }

    CleanedLines cleaned;
    std::vector<std::string_view> lines;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t n = 0; n < pages.size(); ++n) {
            const std::string text = Page(pages[pass == 0 ? n : pages.size() - 1 - n]);
            SplitLineViews(text, lines);
            CleanedLines fresh;
            EXPECT_EQ(ScanDetailLines(lines, "x", cleaned).record,
                      ScanDetailLines(lines, "x", fresh).record)
                << "page " << n << " of pass " << pass;
        }
    }
}

}  // namespace
}  // namespace palvenor::test
