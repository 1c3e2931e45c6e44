// Detail pages rich in awkward text, scanned and written as a run does: the
// Shift-JIS file must stay byte for byte the checked copy, which was made
// before the scans kept their values in UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/run/result_file.h"
#include "core/site/detail_page.h"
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
std::string WriteEdgePages(const std::string& path) {
    ResultFile file;
    EXPECT_TRUE(file.Open(path).ok());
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

}  // namespace
}  // namespace palvenor::test
