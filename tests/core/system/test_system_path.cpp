// The paths the Windows file calls are handed, and files reached through
// folders whose path is past the system's old length limit. Windows only:
// the rule is about its path forms.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/system/file_names.h"
#include "core/system/file_system.h"
#include "core/system/system_path.h"
#include "core/text/wide_text.h"

namespace palvenor {
namespace {

// A folder name as users make them: Japanese, with spaces.
const std::wstring kFolder = L"弁理士 一覧 フォルダー";

// count folders of kFolder, each closed by a backslash.
std::wstring Folders(int count) {
    std::wstring folders;
    for (int i = 0; i < count; ++i) {
        folders += kFolder + L"\\";
    }
    return folders;
}

std::wstring CurrentFolder() {
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    if (folder.back() != L'\\') {
        folder += L'\\';
    }
    return folder;
}

TEST(SystemPath, GivesLongPathsTheExtendedFormAndLeavesShortOnes) {
    const std::wstring long_tail = Folders(20) + L"弁理士一覧.csv";
    ASSERT_GT(long_tail.size(), 260U);
    // Just under and at the limit, counted in UTF-16 units as the system counts.
    const std::wstring just_under =
        L"C:\\" + std::wstring(kPlainPathLimit - 1 - 3 - 4, L'名') + L".csv";
    const std::wstring at_limit = just_under + L"x";
    ASSERT_EQ(just_under.size() + 1, kPlainPathLimit);
    struct Case {
        const char* what;
        std::wstring given;
        std::wstring expected;
    };
    const Case cases[] = {
        {"short drive path", L"C:\\取得 結果\\弁理士一覧.csv", L"C:\\取得 結果\\弁理士一覧.csv"},
        {"short relative path", L"弁理士一覧.csv", L"弁理士一覧.csv"},
        {"device name", L"NUL", L"NUL"},
        {"just under the limit", just_under, just_under},
        {"at the limit", at_limit, L"\\\\?\\" + at_limit},
        {"long drive path", L"C:\\" + long_tail, L"\\\\?\\C:\\" + long_tail},
        {"long UNC path", L"\\\\server\\share\\" + long_tail,
         L"\\\\?\\UNC\\server\\share\\" + long_tail},
        {"long relative path", long_tail, L"\\\\?\\" + CurrentFolder() + long_tail},
        {"forward slashes, dots", L"C:/一覧/../" + Folders(20) + L"./弁理士一覧.csv",
         L"\\\\?\\C:\\" + long_tail},
        {"already extended", L"\\\\?\\C:\\" + long_tail, L"\\\\?\\C:\\" + long_tail},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SystemPath(Narrow(c.given)), c.expected) << c.what;
    }
}

// A run's files under a folder path of some 300 characters: made, written,
// listed, renamed over, read back and removed through the file layer.
TEST(SystemPath, FilesPastTheOldLimitAreWrittenAndFound) {
    std::wstring temp(MAX_PATH + 1, L'\0');
    temp.resize(GetTempPathW(static_cast<DWORD>(temp.size()), temp.data()));
    const std::string root =
        Narrow(temp) + "palvenor-long-" + std::to_string(GetCurrentProcessId()) + "\\";
    const std::string folder = root + Narrow(Folders(22));
    ASSERT_LT(Widen(root).size(), kPlainPathLimit);
    ASSERT_GT(Widen(folder).size(), 280U);
    ASSERT_TRUE(MakeDirectories(folder).ok());
    ASSERT_TRUE(IsDirectory(folder));
    ASSERT_TRUE(IsWritableDirectory(folder));

    const std::string csv = folder + "弁理士一覧.csv";
    const std::string part = folder + "弁理士一覧.csv.part";
    std::FILE* stream = OpenStream(part, "wb");
    ASSERT_NE(stream, nullptr);
    std::fputs("a,b\r\n", stream);
    std::fclose(stream);
    ASSERT_TRUE(RenameOver(part, csv).ok());
    EXPECT_TRUE(FileExists(csv));
    EXPECT_FALSE(FileExists(part));
    EXPECT_TRUE(CheckFileWritable(csv).ok());
    const std::vector<std::string> listed = FilesIn(folder);
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed[0], csv);

    const int fd = OpenForReading(csv);
    ASSERT_GE(fd, 0);
    char read[16] = {};
    EXPECT_EQ(ReadSome(fd, read, sizeof read), 5);
    CloseFile(fd);
    EXPECT_STREQ(read, "a,b\r\n");

    // The shell's form: short enough for the shell and naming the same file,
    // or the plain path where the volume keeps no short names.
    const std::wstring shell = ShellPath(csv);
    if (shell != Widen(csv)) {
        EXPECT_LT(shell.size(), static_cast<size_t>(MAX_PATH));
        EXPECT_EQ(shell.find(L"\\\\?\\"), std::wstring::npos);
        EXPECT_NE(GetFileAttributesW(shell.c_str()), INVALID_FILE_ATTRIBUTES);
    } else {
        std::printf("no short form for the shell: %zu characters\n", shell.size());
    }
    EXPECT_EQ(ShellPath("C:\\取得 結果\\弁理士一覧.csv"), L"C:\\取得 結果\\弁理士一覧.csv");

    EXPECT_TRUE(RemoveFile(csv).ok());
    EXPECT_FALSE(FileExists(csv));
    // The 22 folders, innermost first, then the scratch root.
    std::wstring path = SystemPath(folder);
    for (int i = 0; i <= 22; ++i) {
        path.resize(path.size() - 1);
        EXPECT_TRUE(RemoveDirectoryW(path.c_str())) << i;
        path.resize(path.find_last_of(L'\\') + 1);
    }
}

}  // namespace
}  // namespace palvenor
