// The page file as the run meets it: one it cannot replace, a FIFO, a device
// or a link in its place. Only what the attempt itself wrote is ever read,
// and nothing there makes the run wait.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "core/journal/page_failure.h"
#include "core/run/detail_step.h"
#include "core/site/site.h"
#include "engine_fixture.h"
#ifndef _WIN32
#include "file_size_limit.h"
#include "planted_fifo.h"
#endif

namespace palvenor::test {
namespace {

namespace fs = std::filesystem;

const char kQuery[] = "&office_serial=7&serial=9&search=2&kensaku=1";
const char kTarget[] = "/area/search2.php?&office_serial=7&serial=9&search=2&kensaku=1";

// A detail page of one attorney, its registration number on the second line
// after the label.
std::string DetailPage(const std::string& padding, const std::string& number) {
    return padding + "<td class=a>登録番号</td>\nx\n" + number + "\n";
}

class PageFileTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        folder_ = dir_ + "/作業 フォルダー";
        fs::create_directory(Utf8Path(folder_));
        config_.page_file_path = folder_ + "/tmp.dat";
    }
    void TearDown() override {
        fs::permissions(Utf8Path(folder_), fs::perms::owner_all);
        if (fs::is_regular_file(Utf8Path(config_.page_file_path))) {
            fs::permissions(Utf8Path(config_.page_file_path), fs::perms::owner_all);
        }
        EngineFixture::TearDown();
    }
    void PlantOldPage(const std::string& content) {
        std::ofstream(Utf8Path(config_.page_file_path), std::ios::binary) << content;
    }
    // Fetches the detail page into a record; the CSV as it then is.
    std::string ScanPage() {
        ScanDetailPage(Context(), kQuery);
        return Output();
    }
    void ExpectLostToThePageFile(ErrorKind kind) {
        ASSERT_EQ(run_->outcome.page_failures.size(), 1u);
        const PageFailure& failure = run_->outcome.page_failures[0];
        EXPECT_EQ(failure.address, DetailAddress(config_.site_base, kQuery));
        EXPECT_EQ(failure.error.kind, kind);
        EXPECT_EQ(failure.error.detail, config_.page_file_path);
        EXPECT_EQ(run_->outcome.failed_pages, 1);
        EXPECT_EQ(run_->outcome.records, 0);
    }
    std::string folder_;
};

struct StaleCase {
    const char* name;
    std::string old_page;
    std::string new_page;
    // Makes the old page file one this run cannot replace; what it gives
    // holds that state until it goes.
    std::function<std::shared_ptr<void>(const std::string& folder, const std::string& file)> lock;
    ErrorKind kind;
    // The lock forbids opening the file for writing, where modes bind the
    // user (not root, whom Wine lets write a read-only file).
    bool unopenable;
};

void PrintTo(const StaleCase& c, std::ostream* out) {
    *out << c.name;
}

#ifndef _WIN32
constexpr size_t kFileLimit = 16 * 1024;
#endif

std::vector<StaleCase> StaleCases() {
    std::vector<StaleCase> cases;
    // Read-only and not removable: Windows removes no read-only file; on
    // Linux the folder forbids it, which binds every user but root (root's
    // turn is in test_unprivileged).
#ifdef _WIN32
    const bool modes_bind = true;
#else
    const bool modes_bind = geteuid() != 0;
#endif
    if (modes_bind) {
        cases.push_back(
            {"ReadOnlyAndNotRemovable", DetailPage("", "99999"), DetailPage("", "12345"),
             [](const std::string& folder, const std::string& file) {
                 fs::permissions(Utf8Path(file), fs::perms::owner_read);
#ifndef _WIN32
                 fs::permissions(Utf8Path(folder), fs::perms::owner_read | fs::perms::owner_exec);
#else
                 static_cast<void>(folder);
#endif
                 return std::shared_ptr<void>();
             },
             ErrorKind::kPermissionDenied, true});
    }
#ifndef _WIN32
    // The disk fills while the page is written, which binds root too: what
    // fitted of it is no page either.
    const std::string blank(kFileLimit, '\n');
    cases.push_back(
        {"DiskFillsWhileWriting", DetailPage(blank, "99999"), DetailPage(blank + blank, "12345"),
         [](const std::string&, const std::string&) {
             return std::static_pointer_cast<void>(std::make_shared<FileSizeLimit>(kFileLimit));
         },
         ErrorKind::kOtherIo, false});
#endif
    return cases;
}

class StalePageFile : public PageFileTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StalePageFile, NeverBecomesTheNextRecord) {
    const StaleCase& c = GetParam();
    PlantOldPage(c.old_page);
    server_.Serve(kTarget, c.new_page);
    std::string csv;
    {
        const std::shared_ptr<void> locked = c.lock(folder_, config_.page_file_path);
        if (c.unopenable &&
            std::ofstream(Utf8Path(config_.page_file_path), std::ios::app).is_open()) {
            GTEST_SKIP() << "a read-only file does not bind this user here";
        }
        csv = ScanPage();
    }
    EXPECT_FALSE(Contains(csv, "99999")) << "the old page became the record";
    ExpectLostToThePageFile(c.kind);
}

INSTANTIATE_TEST_SUITE_P(PageFile, StalePageFile, ::testing::ValuesIn(StaleCases()),
                         [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// A FIFO there is refused and left alone; neither writing nor reading
// waits for its other end.
TEST_F(PageFileTest, FifoInItsPlaceIsRefusedWithoutWaiting) {
    PlantedFifo fifo(config_.page_file_path);
    ASSERT_TRUE(fifo.made());
    server_.Serve(kTarget, DetailPage("", "12345"));
    std::string csv;
    EXPECT_TRUE(fifo.ReturnsWithin(std::chrono::seconds(10), [&] { csv = ScanPage(); }));
    EXPECT_FALSE(Contains(csv, "12345"));
    ExpectLostToThePageFile(ErrorKind::kOtherIo);
    struct stat info {};
    ASSERT_EQ(lstat(config_.page_file_path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A link planted in its place is replaced, never written through.
TEST_F(PageFileTest, LinkInItsPlaceIsNeverFollowed) {
    const std::string elsewhere = dir_ + "/弁理士一覧.csv";
    std::ofstream(Utf8Path(elsewhere), std::ios::binary) << "keep";
    fs::create_symlink(elsewhere, config_.page_file_path);
    server_.Serve(kTarget, DetailPage("", "12345"));
    EXPECT_TRUE(Contains(ScanPage(), "12345"));
    EXPECT_EQ(run_->outcome.failed_pages, 0);
    EXPECT_EQ(ReadFile(elsewhere), "keep");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(config_.page_file_path)));
}
#else
// A device name is no file: refused, and the page lost.
TEST_F(PageFileTest, DeviceInItsPlaceIsRefused) {
    config_.page_file_path = "NUL";
    server_.Serve(kTarget, DetailPage("", "12345"));
    EXPECT_FALSE(Contains(ScanPage(), "12345"));
    ExpectLostToThePageFile(ErrorKind::kOtherIo);
}
#endif

}  // namespace
}  // namespace palvenor::test
