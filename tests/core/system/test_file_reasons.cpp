// Why a file operation failed, in the system's words: on Windows those of
// the system's error code, which speak the user's language (the C runtime's
// are English whatever it is); on Linux those of the errno.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/config/paths.h"
#include "core/system/file_system.h"
#include "core/system/text_file.h"
#include "engine_fixture.h"
#ifdef _WIN32
#include <windows.h>
#endif

namespace palvenor {
namespace {

#ifdef _WIN32
// The system's own text for a code, asked for directly: what the user's
// Windows says, without its line break.
std::string FormatMessageText(std::uint32_t code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide(text, length);
    LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) {
        wide.pop_back();
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}
#endif

// The Win32 codes the cases expect, as numbers so that the table is the same
// on both systems.
constexpr std::uint32_t kFileNotFound = 2;
constexpr std::uint32_t kPathNotFound = 3;
constexpr std::uint32_t kAccessDenied = 5;

std::string StrError(int error_number) {
    return std::strerror(error_number);
}

struct ReasonCase {
    const char* what;
    std::function<Status(const std::string& dir)> act;
    ErrorKind kind;
    int error_number;                  // Linux: the errno whose words are told
    std::vector<std::uint32_t> codes;  // Windows: the system's codes it may be
};

// Each through a different way into the system: the C runtime (errno only)
// and the system's own calls (a code only).
TEST(FileReasonTest, SystemWordsAreThoseOfTheFailuresOwnCode) {
    const ReasonCase cases[] = {
        {"read a file that is not there",
         [](const std::string& dir) {
             std::string content;
             return LoadText(dir + "/取得 結果/弁理士一覧.csv", content);
         },
         ErrorKind::kNoSuchFile,
         ENOENT,
         {kFileNotFound}},
        {"read in a folder that is not there",
         [](const std::string& dir) {
             std::string content;
             return LoadText(dir + "/無い フォルダー/弁理士一覧.csv", content);
         },
         ErrorKind::kNoSuchFile,
         ENOENT,
         {kPathNotFound}},
        {"read a folder as a file",
         [](const std::string& dir) {
             std::string content;
             return LoadText(dir + "/取得 結果", content);
         },
         ErrorKind::kIsFolder,
         EISDIR,
         {kAccessDenied}},
        {"remove a file that is not there",
         [](const std::string& dir) { return RemoveFile(dir + "/取得 結果/弁理士一覧.csv"); },
         ErrorKind::kNoSuchFile,
         ENOENT,
         {kFileNotFound}},
        {"make a folder in one that is not there",
         [](const std::string& dir) { return MakeDirectory(dir + "/無い フォルダー/結果"); },
         ErrorKind::kNoSuchFile,
         ENOENT,
         {kPathNotFound}},
        {"move a file that is not there",
         [](const std::string& dir) {
             return RenameOver(dir + "/取得 結果/無い.csv", dir + "/取得 結果/弁理士一覧.csv");
         },
         ErrorKind::kNoSuchFile,
         ENOENT,
         {kFileNotFound, kPathNotFound}},
    };
    const std::string dir = test::MakeTempDir();
    std::filesystem::create_directory(test::Utf8Path(dir + "/取得 結果"));
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Status status = c.act(dir);
        ASSERT_FALSE(status.ok());
        const Error& error = status.error();
        EXPECT_EQ(error.kind, c.kind);
#ifdef _WIN32
        EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), error.system_code), c.codes.end())
            << error.system_code;
        const std::string system = FormatMessageText(error.system_code);
        ASSERT_FALSE(system.empty());
        EXPECT_EQ(error.system_text, system);
        EXPECT_NE(error.system_text, StrError(c.error_number));
#else
        EXPECT_EQ(error.system_code, 0u);
        EXPECT_EQ(error.system_text, StrError(c.error_number));
#endif
    }
    std::filesystem::remove_all(test::Utf8Path(dir));
}

}  // namespace
}  // namespace palvenor
