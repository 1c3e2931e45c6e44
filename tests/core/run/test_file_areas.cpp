// The per-user record of the areas each finished result file was made with.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/run/file_areas.h"
#include "loopback.h"

namespace palvenor::test {
namespace {

using Areas = std::optional<std::vector<int>>;

// The arguments of one RememberFile call. Areas of nullopt make that call forget the file, as the
// Forgotten case shows.
struct Remembered {
    std::string path;
    std::uint64_t hash;
    Areas areas;
};

struct LookupCase {
    const char* name;
    // The order matters: a later entry for the same path replaces the earlier one, whatever its
    // hash was.
    std::vector<Remembered> remembered;  // in this order
    std::string path;
    std::uint64_t hash;
    // An expected nullopt means that nothing is known of the file, which differs from a list of
    // areas that is empty.
    Areas expected;
};

class FileAreasTest : public ::testing::TestWithParam<LookupCase> {
protected:
    // Declared before record_, whose initializer calls it: members are initialized in the order of
    // their declaration.
    TempDir dir_;
    // In a folder not made yet, as on a first run.
    const std::string record_ = dir_.File("状態 フォルダー/result-files.txt");
};

// Path and hash both have to match. The areas come back sorted and without duplicates: {12, 0, 12}
// is remembered and {0, 12} is answered.
TEST_P(FileAreasTest, AnswersForTheSameFileWithTheSameBytesOnly) {
    const LookupCase& c = GetParam();
    for (const Remembered& file : c.remembered) {
        ASSERT_TRUE(RememberFile(record_, file.path, file.hash, file.areas).ok());
    }
    EXPECT_EQ(AreasOfFile(record_, c.path, c.hash), c.expected);
}

const std::string kList = "/home/利用者/取得 結果/弁理士一覧.csv";
const std::string kOther = "/home/利用者/取得 結果/弁理士一覧 (2).csv";

INSTANTIATE_TEST_SUITE_P(
    Cases, FileAreasTest,
    ::testing::Values(
        LookupCase{"Remembered",
                   {{kList, 0xabc, std::vector<int>{12, 0, 12}}},
                   kList,
                   0xabc,
                   std::vector<int>{0, 12}},
        LookupCase{
            "BytesChangedSince", {{kList, 0xabc, std::vector<int>{1}}}, kList, 0xabd, std::nullopt},
        LookupCase{
            "AnotherFile", {{kList, 0xabc, std::vector<int>{1}}}, kOther, 0xabc, std::nullopt},
        LookupCase{"LaterReplacesEarlier",
                   {{kList, 0xabc, std::vector<int>{1}},
                    {kOther, 0x1, std::vector<int>{2}},
                    {kList, 0xdef, std::vector<int>{3, 52}}},
                   kList,
                   0xdef,
                   std::vector<int>{3, 52}},
        LookupCase{"EarlierBytesForgotten",
                   {{kList, 0xabc, std::vector<int>{1}}, {kList, 0xdef, std::vector<int>{3}}},
                   kList,
                   0xabc,
                   std::nullopt},
        LookupCase{"Forgotten",
                   {{kList, 0xabc, std::vector<int>{1}}, {kList, 0xabc, std::nullopt}},
                   kList,
                   0xabc,
                   std::nullopt},
        LookupCase{"NothingRemembered", {}, kList, 0xabc, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileAreasBound, TheOldestGoFirst) {
    TempDir dir;
    const std::string record = dir.File("result-files.txt");
    // The loop runs up to and including kRememberedFiles, one file more than the record holds.
    // That pushes out file 0 alone, so file 1 is the oldest one still answered for.
    for (size_t i = 0; i <= kRememberedFiles; ++i) {
        ASSERT_TRUE(
            RememberFile(record, "/結果/" + std::to_string(i) + ".csv", i, std::vector<int>{1})
                .ok());
    }
    EXPECT_EQ(AreasOfFile(record, "/結果/0.csv", 0), std::nullopt);
    EXPECT_EQ(AreasOfFile(record, "/結果/1.csv", 1), std::vector<int>{1});
    // File 500 exists only if the loop got that far, so this line also needs a bound of at least
    // 500.
    EXPECT_EQ(AreasOfFile(record, "/結果/500.csv", 500), std::vector<int>{1});
}

// A record damaged by hand remembers nothing, and the next file remembered
// makes it whole again.
TEST(FileAreasBound, DamagedRecordIsStartedAgain) {
    TempDir dir;
    const std::string record = dir.File("result-files.txt");
    // The second line looks like an entry for kList with hash 0xabc. The lookup below still finds
    // nothing, so one bad line voids the whole record and not just itself.
    WriteFile(record, "not a record\n0000000000000abc 1 " + kList + "\n");
    EXPECT_EQ(AreasOfFile(record, kList, 0xabc), std::nullopt);
    ASSERT_TRUE(RememberFile(record, kOther, 7, std::vector<int>{4}).ok());
    EXPECT_EQ(AreasOfFile(record, kOther, 7), std::vector<int>{4});
    // Remembering kOther starts the record afresh: the entry that stood behind the bad line is not
    // carried over.
    EXPECT_EQ(AreasOfFile(record, kList, 0xabc), std::nullopt);
}

}  // namespace
}  // namespace palvenor::test
