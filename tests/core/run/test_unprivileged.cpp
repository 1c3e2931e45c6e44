// Folders and files the user may not write: the page file and the settings
// move to the per-user folders, and an output that cannot be created or a
// settings file that cannot be written is reported, never half-written.
// The checks run in a child process as the unprivileged user "nobody", since
// permissions mean nothing to root (and CI runs as root).
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "core/config/ini_file.h"
#include "core/config/paths.h"
#include "core/run/detail_step.h"
#include "core/run/result_file.h"
#include "core/site/site.h"
#include "engine_fixture.h"

namespace palvenor::test {
namespace {

constexpr uid_t kNobody = 65534;

// Runs check in a child process as nobody; true when it held.
bool AsNobody(const std::function<bool()>& check) {
    const pid_t child = fork();
    if (child == 0) {
        const bool dropped =
            setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
        _exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class UnprivilegedTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root to act as another user";
        }
        // A root-owned folder nobody may read but not write, and a per-user
        // runtime folder nobody owns.
        locked_ = MakeTempDir();
        chmod(locked_.c_str(), 0755);
        runtime_ = MakeTempDir();
        ASSERT_EQ(chown(runtime_.c_str(), kNobody, kNobody), 0);
        for (const char* name :
             {"PALVENOR_PAGE_FILE", "PALVENOR_SETTINGS_FILE", "PALVENOR_LOCK_FILE"}) {
            unsetenv(name);
        }
    }
    void TearDown() override {
        std::filesystem::remove_all(locked_);
        std::filesystem::remove_all(runtime_);
    }
    std::string locked_, runtime_;
};

TEST_F(UnprivilegedTest, FilesMoveToThePerUserFolders) {
    // The test program's own folder belongs to root: for nobody it is read-only.
    ASSERT_NE(access(ExecutableDir().c_str(), F_OK), -1);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (runtime_ + "/config").c_str(), 1);
    const std::string runtime = runtime_;
    EXPECT_TRUE(AsNobody([&runtime] {
        return DefaultPageFilePath() == runtime + "/palvenor/tmp.dat" &&
               DefaultSettingsPath() == runtime + "/config/palvenor/kst.ini" &&
               DefaultLockPath() == runtime + "/Kestova_Search" &&
               IsDirectory(runtime + "/config/palvenor/");
    }));
}

TEST_F(UnprivilegedTest, OutputInAReadOnlyFolderIsNotOpened) {
    const std::string path = locked_ + "/out.csv";
    EXPECT_TRUE(AsNobody([&path] {
        ResultFile file;
        const Status opened = file.Open(path);
        return !opened.ok() && opened.error().kind == ErrorKind::kPermissionDenied &&
               !file.WriteHeader().ok();
    }));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(UnprivilegedTest, ReadOnlySettingsFileIsLeftAsItWas) {
    const std::string path = locked_ + "/kst.ini";
    std::ofstream(path, std::ios::binary) << "[Config]\r\nArea=1\r\n";
    chmod(path.c_str(), 0644);
    EXPECT_TRUE(AsNobody([&path] {
        const Status written = WriteIniString(path, "Config", "Area", "0");
        return !written.ok() && written.error().kind == ErrorKind::kPermissionDenied;
    }));
    EXPECT_EQ(ReadFile(path), "[Config]\r\nArea=1\r\n");
}

// An old page file that can be neither rewritten nor removed keeps the old
// page; it must never be read back as the page of the next entry.
TEST_F(UnprivilegedTest, StalePageFileNeverBecomesTheNextRecord) {
    const std::string page_file = locked_ + "/tmp.dat";
    std::ofstream(page_file, std::ios::binary) << "<td class=a>登録番号</td>\nx\n99999\n";
    chmod(page_file.c_str(), 0644);
    PageServer server;
    const std::string query = DetailQuery("7", "9");
    server.Serve("/area/search2.php?" + query, "<td class=a>登録番号</td>\nx\n12345\n");
    RunConfig config = QuickConfig(runtime_);
    config.site_base = server.Base();
    config.page_file_path = page_file;
    RecordingHost host;
    EXPECT_TRUE(AsNobody([&] {
        RunContext run(config, host);
        if (!run.output.Open(config.output_path).ok()) {
            return false;
        }
        ScanDetailPage(run, query);
        const bool lost = run.outcome.failed_pages == 1 && run.outcome.records == 0 &&
                          run.outcome.page_failures[0].error.detail == page_file;
        return run.output.Close().ok() && lost;
    }));
    EXPECT_FALSE(Contains(ReadFile(runtime_ + "/out.csv"), "99999"));
    EXPECT_EQ(ReadFile(page_file), "<td class=a>登録番号</td>\nx\n99999\n");
}

}  // namespace
}  // namespace palvenor::test
