// What ends up in the page file: the body byte for byte, however it arrives,
// with each 1000-byte read cut at its first NUL.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "download_fixture.h"

namespace palvenor::test {
namespace {

using namespace std::string_literals;

// Several kilobytes of Japanese lines with mixed line ends, so that reads
// split characters and line ends alike.
std::string LongPage() {
    std::string page = "<html>\r\n";
    for (int i = 0; i < 60; ++i) {
        page += "<tr><td class=\"item\">登録番号 " + std::to_string(i) + "</td>";
        page += i % 2 ? "\r\n" : "\n";
        page += "東京都千代田区霞が関３－４－３　特許庁ビル\n";
    }
    return page + "</html>\n";
}

// NULs at the edges of 1000-byte reads and inside them.
std::string PageWithNuls() {
    std::string page = LongPage();
    for (size_t at : {5u, 999u, 1000u, 1500u, 2999u, 3001u, 4000u}) {
        page[at] = '\0';
    }
    return page;
}

struct BodyCase {
    const char* name;
    std::string body;
    Delivery delivery;
};

void PrintTo(const BodyCase& c, std::ostream* out) {
    *out << c.name;
}

class PageBodyTest : public DownloadTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(PageBodyTest, PageFileHoldsTheBodyReadInThousandByteReadsCutAtNul) {
    Serve(GetParam().body, GetParam().delivery);
    const DownloadResult result = Fetch("/page");
    EXPECT_TRUE(result.transfer.ok()) << result.transfer.error().system_text;
    EXPECT_EQ(result.http_status, 200);
    EXPECT_TRUE(result.page_file.ok());
    const auto page = Page();
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(*page, ReferencePage(GetParam().body));
    EXPECT_EQ(page->find('\0'), std::string::npos);
}

const BodyCase kBodyCases[] = {
    {"JapaneseCrLf", "<td class=\"a\">弁理士</td>\r\n東京都\r\n", Delivery::kWhole},
    {"JapaneseLf", "<td class=\"a\">弁理士</td>\n東京都\n大阪府", Delivery::kWhole},
    {"LongWhole", LongPage(), Delivery::kWhole},
    {"LongInSmallPieces", LongPage(), Delivery::kSmallPieces},
    {"NulsWhole", PageWithNuls(), Delivery::kWhole},
    {"NulsInSmallPieces", PageWithNuls(), Delivery::kSmallPieces},
};

INSTANTIATE_TEST_SUITE_P(Bodies, PageBodyTest, ::testing::ValuesIn(kBodyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same rule with the expected pages written out by hand, so the reference
// loop above is not the only judge.
TEST_F(DownloadTest, NulDropsTheRestOfItsThousandBytesOnly) {
    const struct {
        std::string body;
        std::string page;
    } cases[] = {
        {"abc\0def"s + std::string(993, 'x') + "ghi", "abcghi"},
        {std::string(999, 'a') + "\0tail"s, std::string(999, 'a') + "tail"},
        {std::string(1000, 'a') + "\0zz"s, std::string(1000, 'a')},
        {"\0hidden"s, ""},
        {"one\0two"s + std::string(993, 'y') + "\0three"s + std::string(994, 'z') + "four",
         "onefour"},
    };
    for (const auto& c : cases) {
        for (Delivery delivery : {Delivery::kWhole, Delivery::kSmallPieces}) {
            Serve(c.body, delivery);
            EXPECT_TRUE(Fetch("/page").transfer.ok());
            EXPECT_EQ(Page(), c.page) << "body of " << c.body.size() << " bytes";
        }
    }
}

TEST_F(DownloadTest, EmptyBodyLeavesAnEmptyPageFile) {
    for (Delivery delivery : {Delivery::kWhole, Delivery::kSmallPieces}) {
        Serve("", delivery);
        const DownloadResult result = Fetch("/page");
        EXPECT_TRUE(result.transfer.ok()) << result.transfer.error().system_text;
        EXPECT_EQ(Page(), "");
    }
}

TEST_F(DownloadTest, ErrorAnswersAreStoredAndTheirStatusReported) {
    const struct {
        int status;
        const char* body;
    } cases[] = {
        {404, "<html><body>見つかりません</body></html>\r\n"},
        {500, "Internal Server Error\n"},
        {503, "busy"},
    };
    for (const auto& c : cases) {
        Serve(c.body, Delivery::kWhole, c.status);
        const DownloadResult result = Fetch("/page");
        EXPECT_TRUE(result.transfer.ok()) << result.transfer.error().system_text;
        EXPECT_EQ(result.http_status, c.status);
        EXPECT_EQ(Page(), c.body);
    }
}

TEST_F(DownloadTest, NewPageReplacesALongerEarlierOneCompletely) {
    WriteFile(page_path_, std::string(5000, 'o'));
    Serve("short\n");
    EXPECT_TRUE(Fetch("/page").transfer.ok());
    EXPECT_EQ(Page(), "short\n");
}

TEST_F(DownloadTest, AnswerIsReadToItsEndWhenThePageFileCannotBeMade) {
    page_path_ = dir_.File("missing-folder/tmp.dat");
    Serve(LongPage(), Delivery::kSmallPieces);
    const DownloadResult result = Fetch("/page");
    EXPECT_TRUE(result.transfer.ok()) << result.transfer.error().system_text;
    EXPECT_EQ(result.http_status, 200);
    ASSERT_FALSE(result.page_file.ok());
    EXPECT_EQ(result.page_file.error().kind, ErrorKind::kNoSuchFile);
    EXPECT_EQ(result.page_file.error().detail, page_path_);
    EXPECT_FALSE(Page().has_value());
}

TEST_F(DownloadTest, BytesThatArrivedBeforeAStallAreKept) {
    DownloadOptions options = QuickOptions();
    options.stall_timeout_sec = 1;
    const DownloadResult result = FetchUrl(server_.Url("/partial"), options);
    ASSERT_FALSE(result.transfer.ok());
    EXPECT_EQ(result.transfer.error().kind, ErrorKind::kTimedOut);
    EXPECT_FALSE(result.transfer.error().system_text.empty());
    if (UnderWine()) {
        // Wine's WinHttpReadData reads on to the next chunk's size once a
        // chunk is used up, and when that stalls fails the read that held
        // the chunk's bytes; Windows hands them over.
        EXPECT_TRUE(Page() == "partial\n" || Page() == "") << Page().value_or("(none)");
    } else {
        EXPECT_EQ(Page(), "partial\n");
    }
}

}  // namespace
}  // namespace palvenor::test

namespace palvenor::test {

// The copy handed back with a small page is byte for byte the page file, NUL
// cuts included, and is not offered when the file does not hold the page.
TEST_F(DownloadTest, CopyOfASmallPageIsThePageFile) {
    const std::string with_nul = std::string(1500, 'a') + '\0' + std::string(700, 'b') + "\nend";
    for (const std::string& body :
         {std::string("<td class=x>東京</td>\r\n"), with_nul, std::string()}) {
        Serve(body, Delivery::kSmallPieces);
        std::string copy = "stale";
        const DownloadResult result = FetchUrl(server_.Url("/page"), &copy);
        ASSERT_TRUE(result.page_copied);
        EXPECT_EQ(std::optional<std::string>(copy), Page());
    }

    Serve(std::string(kPageCopyLimit + 1, 'x'));
    std::string copy;
    const DownloadResult large = FetchUrl(server_.Url("/page"), &copy);
    EXPECT_FALSE(large.page_copied);
    EXPECT_EQ(Page()->size(), kPageCopyLimit + 1);

    page_path_ = dir_.File("missing/tmp.dat");
    const DownloadResult unwritable = FetchUrl(server_.Url("/page"), &copy);
    EXPECT_FALSE(unwritable.page_copied);
}

}  // namespace palvenor::test

namespace palvenor::test {

// A run keeps one page file open from page to page: each download must still
// leave exactly its own page at the path, whatever came before it.
TEST_F(DownloadTest, PageFileKeptBetweenPagesHoldsEachPageExactly) {
    PageFile page_file(page_path_);
    auto fetch = [&](const std::string& path) {
        std::string copy;
        const DownloadResult result = downloader_->Fetch(server_.Url(path), page_file, &copy);
        EXPECT_EQ(result.page_copied, Page().has_value());
        if (result.page_copied) {
            EXPECT_EQ(std::optional<std::string>(copy), Page());
        }
        return result;
    };
    const std::string long_page(5000, 'L');

    Serve(long_page);
    EXPECT_TRUE(fetch("/page").transfer.ok());
    EXPECT_EQ(Page(), long_page);

    Serve("short\n");
    EXPECT_TRUE(fetch("/page").transfer.ok());
    EXPECT_EQ(Page(), "short\n") << "the longer page before must not show through";

    EXPECT_FALSE(fetch("/loop").transfer.ok());
    EXPECT_FALSE(Page().has_value()) << "no answer, no page file";

    Serve(long_page);
    EXPECT_TRUE(fetch("/page").transfer.ok());
    EXPECT_EQ(Page(), long_page);
}

// Removed or replaced by someone else between two pages, the page file is
// made again at its path.
TEST_F(DownloadTest, PageFileRemovedOrReplacedBetweenPagesIsMadeAgain) {
    PageFile page_file(page_path_);
    auto fetch = [&](const std::string& path) {
        return downloader_->Fetch(server_.Url(path), page_file, nullptr);
    };
    const std::string long_page(5000, 'L');
    Serve(long_page);
    ASSERT_TRUE(fetch("/page").transfer.ok());
#ifdef _WIN32
    // The C runtime shares no delete access: the file held open keeps its name.
    EXPECT_NE(std::remove(page_path_.c_str()), 0);
    GTEST_SKIP() << "Windows lets nobody remove or rename over a file the run holds open";
#endif
    ASSERT_EQ(std::remove(page_path_.c_str()), 0);
    Serve("after removal\n");
    EXPECT_TRUE(fetch("/page").transfer.ok());
    EXPECT_EQ(Page(), "after removal\n");

    ASSERT_EQ(std::remove(page_path_.c_str()), 0);
    WriteFile(page_path_, long_page);
    Serve("after replacement\n");
    EXPECT_TRUE(fetch("/page").transfer.ok());
    EXPECT_EQ(Page(), "after replacement\n");

    const std::string other = page_path_ + ".new";
    WriteFile(other, long_page);
    ASSERT_EQ(std::rename(other.c_str(), page_path_.c_str()), 0);
    Serve("after a rename over it\n");
    EXPECT_TRUE(fetch("/page").transfer.ok());
    EXPECT_EQ(Page(), "after a rename over it\n");
}

}  // namespace palvenor::test
