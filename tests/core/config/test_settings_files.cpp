// The settings file and the single-instance lock.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <numeric>

#include "core/config/areas.h"
#include "core/config/ini_file.h"
#include "core/config/paths.h"
#include "core/config/settings.h"
#include "core/system/file_names.h"
#include "core/system/instance_lock.h"
#include "engine_fixture.h"
#ifndef _WIN32
#include "planted_fifo.h"
#endif

namespace palvenor {
namespace {

using test::ReadFile;

// Gives each test a folder of its own and a settings path in it. No file exists at that path until
// the test puts or saves one.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::MakeTempDir();
        path_ = dir_ + "/kst.ini";
    }
    void TearDown() override {
        // Undoes the read-only mode one test sets. The result is not checked, since a test may
        // leave no file there.
        chmod(path_.c_str(), 0600);
        std::filesystem::remove_all(dir_);
    }
    // Replaces the whole file. Binary mode keeps each \r\n or \n exactly as given, which the byte
    // comparisons below depend on.
    void Put(const std::string& content) { std::ofstream(path_, std::ios::binary) << content; }
    std::string dir_, path_;
};

TEST_F(SettingsFileTest, ReadsValues) {
    // Area stands under [Other] first, so a search that ignored sections would give 999. The right
    // line also differs in letter case and has spaces around key and value, and the other value is
    // in quotes, which must be stripped.
    Put("; comment\r\n[Other]\r\nArea=999\r\n[config]\r\n  area = 101 "
        "\r\nSiteBase=\"https://x\"\r\n");
    EXPECT_EQ(ReadIniString(path_, "Config", "Area", "d"), "101");
    EXPECT_EQ(ReadIniString(path_, "Config", "SiteBase", "d"), "https://x");
    // A missing key, section or file each gives the caller's default.
    EXPECT_EQ(ReadIniString(path_, "Config", "Missing", "d"), "d");
    EXPECT_EQ(ReadIniString(path_, "Absent", "Area", "d"), "d");
    EXPECT_EQ(ReadIniString(dir_ + "/none.ini", "Config", "Area", "d"), "d");
}

TEST_F(SettingsFileTest, WriteKeepsEverythingElse) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    // The value is replaced on its own line, and a new key goes at the end of its section, before
    // the next one. The added key ends in \n as its section's lines do, while a new section is
    // written with \r\n and first ends an unfinished last line.
    const Case cases[] = {
        {"new file", "", "[Config]\r\nArea=01\r\n"},
        {"replaces value", "; keep\r\n[Config]\r\nArea=1\r\nSiteBase=h\r\n",
         "; keep\r\n[Config]\r\nArea=01\r\nSiteBase=h\r\n"},
        {"adds key to section", "[Config]\nSiteBase=h\n[Other]\nx=1\n",
         "[Config]\nSiteBase=h\nArea=01\n[Other]\nx=1\n"},
        {"adds section", "[Other]\nx=1", "[Other]\nx=1\r\n[Config]\r\nArea=01\r\n"},
        {"keeps a byte-order mark", "\xEF\xBB\xBF[Config]\r\nArea=1\r\n",
         "\xEF\xBB\xBF[Config]\r\nArea=01\r\n"},
        {"adds section after a byte-order mark", "\xEF\xBB\xBF; 弁理士\r\n",
         "\xEF\xBB\xBF; 弁理士\r\n[Config]\r\nArea=01\r\n"},
    };
    for (const Case& c : cases) {
        // An empty "before" stands for no file at all, so the file of the previous case has to go
        // first.
        std::filesystem::remove(path_);
        if (!c.before.empty()) {
            Put(c.before);
        }
        ASSERT_TRUE(WriteIniString(path_, "Config", "Area", "01").ok()) << c.name;
        EXPECT_EQ(ReadFile(path_), c.after) << c.name;
    }
}

// A byte-order mark, as editors on Windows write one, stands before the
// first section and is no part of its name.
TEST_F(SettingsFileTest, ReadsPastAByteOrderMark) {
    // Only a complete mark at the very start is skipped. Elsewhere, or cut short, it belongs to
    // the line, which then is no section header, so the default "d" comes back.
    const struct {
        const char* name;
        std::string content;
        std::string area;
    } cases[] = {
        {"before the section", "\xEF\xBB\xBF[Config]\r\nArea=101\r\n", "101"},
        {"before a comment", "\xEF\xBB\xBF; 設定\n[Config]\nArea=11\n", "11"},
        {"only at the start counts", "[Other]\r\n\xEF\xBB\xBF[Config]\r\nArea=1\r\n", "d"},
        {"half a mark is text", "\xEF\xBB[Config]\r\nArea=1\r\n", "d"},
    };
    for (const auto& c : cases) {
        Put(c.content);
        EXPECT_EQ(ReadIniString(path_, "Config", "Area", "d"), c.area) << c.name;
    }
    Put("\xEF\xBB\xBF[Config]\r\nArea=0100\r\nSiteBase=https://bom.test\r\n");
    // "0100" ticks index 1. Saving {2} then writes "001" and zeros for the remaining areas, with
    // the mark and SiteBase left alone.
    EXPECT_EQ(LoadAreaTicks(path_), (std::vector<int>{1}));
    ASSERT_TRUE(SaveAreaTicks(path_, {2}).ok());
    EXPECT_EQ(ReadFile(path_), "\xEF\xBB\xBF[Config]\r\nArea=001" +
                                   std::string(kAreaCount - 3, '0') +
                                   "\r\nSiteBase=https://bom.test\r\n");
}

#ifndef _WIN32
// A FIFO in its place neither holds up the start (nothing writes to it) nor
// is replaced by a write.
TEST_F(SettingsFileTest, FifoInItsPlaceIsRefusedWithoutWaiting) {
    test::PlantedFifo fifo(path_);
    ASSERT_TRUE(fifo.made());
    // A value no load would give here, so the empty string checked below proves that the call ran
    // and returned.
    std::string site_base = "unread";
    Status written;
    // An ordinary open of a FIFO for reading waits for a writer. Both calls run on the helper's
    // thread, so such a wait fails this check after ten seconds instead of hanging the program.
    EXPECT_TRUE(fifo.ReturnsWithin(std::chrono::seconds(10), [&] {
        site_base = LoadSiteBaseSetting(path_);
        written = SaveAreaTicks(path_, {0});
    }));
    EXPECT_EQ(site_base, "");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().kind, ErrorKind::kOtherIo);
    EXPECT_EQ(written.error().detail, path_);
    struct stat info {};
    // lstat looks at the path itself: a save that renamed a new file over it would leave a regular
    // file here.
    ASSERT_EQ(lstat(path_.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}
#endif

TEST_F(SettingsFileTest, UnwritableFileFailsWithTheReason) {
    Put("[Config]\r\nArea=1\r\n");
    chmod(path_.c_str(), 0400);
    std::filesystem::create_directory(dir_ + "/folder.ini");
    struct Case {
        std::string path;
        ErrorKind kind;
    };
    std::vector<Case> cases = {
        {dir_ + "/folder.ini", ErrorKind::kIsFolder},
        {dir_ + "/missing/kst.ini", ErrorKind::kNoSuchFile},
    };
    // Root may write a file whatever its mode, so this case would not fail for root.
    if (geteuid() != 0) {
        cases.push_back({path_, ErrorKind::kPermissionDenied});
    }
    for (const Case& c : cases) {
        const Status written = WriteIniString(c.path, "Config", "Area", "0");
        ASSERT_FALSE(written.ok()) << c.path;
        EXPECT_EQ(written.error().kind, c.kind) << c.path;
        EXPECT_EQ(written.error().detail, c.path);
    }
    // A refused write must leave the old content whole, not a file already emptied for writing.
    EXPECT_EQ(ReadFile(path_), "[Config]\r\nArea=1\r\n");
}

TEST_F(SettingsFileTest, AreaTicksAreReadOneCharacterPerArea) {
    // The character at position i belongs to area i, and only '1' ticks it. Other characters still
    // take up their position: "1x1 12" has '1' at 0, 2 and 4.
    const struct {
        std::string value;
        std::vector<int> ticked;
    } cases[] = {
        {"", {}},
        {"0000", {}},
        {"1010", {0, 2}},
        {"1x1 12", {0, 2, 4}},
        {std::string(52, '0') + "1" + "111", {52}},  // past the list: nothing
    };
    for (const auto& c : cases) {
        Put("[Config]\r\nArea=" + c.value + "\r\n");
        EXPECT_EQ(LoadAreaTicks(path_), c.ticked) << c.value;
    }
    std::vector<int> all(kAreaCount);
    std::iota(all.begin(), all.end(), 0);
    Put("[Config]\r\nArea=" + std::string(kAreaCount, '1') + "\r\n");
    EXPECT_EQ(LoadAreaTicks(path_), all);
    EXPECT_TRUE(LoadAreaTicks(dir_ + "/none.ini").empty());
}

TEST_F(SettingsFileTest, AreaTicksAreSavedForEveryAreaOfTheList) {
    Put("[Config]\r\nSiteBase=https://kept.test\r\nArea=1\r\n");
    // Order and duplicates do not matter, and 53 and -1, outside the list, are dropped: only
    // positions 0, 12 and 52 become '1'.
    ASSERT_TRUE(SaveAreaTicks(path_, {52, 0, 12, 12, 53, -1}).ok());
    std::string value(kAreaCount, '0');
    value[0] = value[12] = value[52] = '1';
    EXPECT_EQ(ReadFile(path_), "[Config]\r\nSiteBase=https://kept.test\r\nArea=" + value + "\r\n");
    EXPECT_EQ(LoadAreaTicks(path_), (std::vector<int>{0, 12, 52}));
    EXPECT_EQ(LoadSiteBaseSetting(path_), "https://kept.test");

    // The other direction: saving the site address keeps the ticks.
    ASSERT_TRUE(SaveSiteBaseSetting(path_, "http://127.0.0.1:8080").ok());
    EXPECT_EQ(LoadSiteBaseSetting(path_), "http://127.0.0.1:8080");
    EXPECT_EQ(LoadAreaTicks(path_), (std::vector<int>{0, 12, 52}));
    // A missing folder is not created; the save fails.
    EXPECT_FALSE(SaveAreaTicks(dir_ + "/missing/kst.ini", {0}).ok());
}

TEST(InstanceLockTest, SecondHolderRefused) {
    const std::string dir = test::MakeTempDir();
    const std::string path = dir + "/Kestova_Search";
    {
        // The inner scope ends the holder's life, and its destructor must release the lock for the
        // later Acquire to succeed. The refusal holds within one process too.
        InstanceLock first;
        ASSERT_TRUE(first.Acquire(path));
        InstanceLock second;
        EXPECT_FALSE(second.Acquire(path));
    }
    InstanceLock after_release;
    EXPECT_TRUE(after_release.Acquire(path + ""));
    std::filesystem::remove_all(dir);
}

// What a process refused the lock learns of its holder: a run in progress
// only between the holder's marks, and nothing from a holder that is gone,
// even one that went during a run.
TEST(InstanceLockTest, RefusedProcessLearnsWhetherARunIsInProgress) {
    const std::string dir = test::MakeTempDir();
    std::filesystem::create_directory(test::Utf8Path(dir + "/実行 ロック"));
    const std::string path = dir + "/実行 ロック/Kestova_Search";
    // Plays the refused process with a fresh lock object. Call it only while another object holds
    // the lock, or its Acquire succeeds and the check fails.
    const auto holder_running = [&path] {
        InstanceLock refused;
        EXPECT_FALSE(refused.Acquire(path));
        return refused.HolderRunning();
    };
    {
        InstanceLock holder;
        ASSERT_TRUE(holder.Acquire(path));
        EXPECT_FALSE(holder_running()) << "open, before any run";
        InstanceLock::MarkRunning(true);
        EXPECT_TRUE(holder_running()) << "a run in progress";
        InstanceLock::MarkRunning(true);
        EXPECT_TRUE(holder_running()) << "marked twice";
        // Marks are not counted: one false ends a run that was marked twice.
        InstanceLock::MarkRunning(false);
        EXPECT_FALSE(holder_running()) << "the run ended";
        // Left set on purpose as the holder goes out of scope, so that the next holder meets a
        // stale mark.
        InstanceLock::MarkRunning(true);
    }
    {
        InstanceLock next;
        ASSERT_TRUE(next.Acquire(path));
        EXPECT_FALSE(holder_running()) << "the mark of a holder gone during its run";
    }
    // No lock held: nothing to mark, and the next holder starts unmarked.
    InstanceLock::MarkRunning(true);
    InstanceLock last;
    ASSERT_TRUE(last.Acquire(path));
    EXPECT_FALSE(holder_running()) << "marked while nobody held the lock";
    std::filesystem::remove_all(test::Utf8Path(dir));
}

TEST(InstanceLockTest, PlantedLinkIsNeverFollowed) {
#ifdef _WIN32
    GTEST_SKIP() << "the lock is a named mutex on Windows, no file a link could point elsewhere";
#endif
    const std::string dir = test::MakeTempDir();
    // The link's target does not exist, so opening through the link with creation would make
    // "elsewhere", which the check below would find.
    std::filesystem::create_symlink(dir + "/elsewhere", dir + "/link");
    InstanceLock through_link;
    EXPECT_FALSE(through_link.Acquire(dir + "/link"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/elsewhere"));
    std::filesystem::remove_all(dir);
}

TEST(PathsTest, OverridesAndFolders) {
    // Each variable gives the complete path and wins over both layouts.
    setenv("PALVENOR_PAGE_FILE", "/x/tmp.dat", 1);
    setenv("PALVENOR_SETTINGS_FILE", "/x/kst.ini", 1);
    setenv("PALVENOR_LOCK_FILE", "/x/lock", 1);
    for (const Layout layout : {Layout::kPortable, Layout::kInstalled}) {
        EXPECT_EQ(DefaultPageFilePath(layout), "/x/tmp.dat");
        EXPECT_EQ(DefaultSettingsPath(layout), "/x/kst.ini");
    }
    EXPECT_EQ(DefaultLockPath(), "/x/lock");
    // The environment belongs to the whole process, so a variable left set would change the paths
    // other tests get.
    unsetenv("PALVENOR_PAGE_FILE");
    unsetenv("PALVENOR_SETTINGS_FILE");
    unsetenv("PALVENOR_LOCK_FILE");
    // The trailing slash stays, so a file name can be appended directly; a bare name gives an
    // empty folder.
    EXPECT_EQ(DirectoryOf("/a/b/c.csv"), "/a/b/");
    EXPECT_EQ(DirectoryOf("c.csv"), "");
}

// An unpacked copy keeps its files beside itself; an installed one, built
// with the installed layout or marked by the installer, never does, though
// its folder is writable.
TEST(PathsTest, OnlyAnUnpackedCopyKeepsFilesBesideItself) {
    const std::string dir = test::MakeTempDir() + "/";
    EXPECT_EQ(PortableFolder(dir, Layout::kPortable), dir);
    EXPECT_EQ(PortableFolder(dir, Layout::kInstalled), "");
    // The marker counts by being there, even empty, and overrides the portable layout.
    std::ofstream(dir + kInstalledMarker) << "";
    EXPECT_EQ(PortableFolder(dir, Layout::kPortable), "");
    EXPECT_EQ(PortableFolder(dir + "missing/", Layout::kPortable), "");
    std::filesystem::remove_all(dir);
}

// The test's own folder is writable, as /usr/bin is for root.
TEST(PathsTest, LayoutDecidesBetweenExecutableFolderAndUserFolders) {
#ifdef _WIN32
    GTEST_SKIP() << "Linux's folders (XDG); Windows takes %APPDATA% and %LOCALAPPDATA%";
#endif
    const std::string home = test::MakeTempDir();
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    struct Case {
        Layout layout;
        std::string page_file, settings;
    };
    const Case cases[] = {
        {Layout::kPortable, ExecutableDir() + "tmp.dat", ExecutableDir() + "kst.ini"},
        {Layout::kInstalled, home + "/palvenor/tmp.dat", home + "/config/palvenor/kst.ini"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DefaultPageFilePath(c.layout), c.page_file);
        EXPECT_EQ(DefaultSettingsPath(c.layout), c.settings);
    }
    // The test never makes this folder, so asking for the settings path must have created it.
    EXPECT_TRUE(IsDirectory(home + "/config/palvenor/"));
    // The lock takes no layout and lies directly in the runtime folder, not under "palvenor".
    EXPECT_EQ(DefaultLockPath(), home + "/Kestova_Search");
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace palvenor
