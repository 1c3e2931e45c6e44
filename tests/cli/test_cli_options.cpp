// The command line's rules, case by case: every row is something a user types.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/area_suggestions.h"
#include "cli/cli_options.h"
#include "core/config/areas.h"

namespace palvenor::cli {
namespace {

// Feeds argument lists to ParseCommandLine and compares the parsed options, or the error's kind
// and text, with what a table row expects. The lists hold what follows the program's name, so an
// empty one means the user typed no options. The larger tables run as parameterised tests and the
// rest as loops inside one test, where a trace or a printed argument list often tells the rows
// apart. SuggestAreas and UsageText are also called directly. No state passes between tests; the
// update test writes a file of its own in the temporary folder and removes it at the end.
std::vector<int> AllAreas() {
    std::vector<int> all;
    for (int i = 0; i < kAreaCount; ++i) {
        all.push_back(i);
    }
    return all;
}

// One row for the area test. The areas count only when ok is true and error_mentions only when it
// is false; Takes and Refuses below fill the other field with a neutral value, so a row cannot set
// both.
struct AreaCase {
    std::vector<std::string> args;
    std::optional<std::vector<int>> areas;  // nullopt: taken from the settings
    bool ok;
    // Looked for as a substring of the error's detail. An empty string is found in any text, so
    // the "--areas=" row checks only that the value is refused and with which kind.
    std::string error_mentions;
};

// The braces fill AreaCase by position, so the order here and in Refuses must follow the order of
// its fields.
AreaCase Takes(std::vector<std::string> args, std::optional<std::vector<int>> areas) {
    return {std::move(args), std::move(areas), true, ""};
}

AreaCase Refuses(std::vector<std::string> args, std::string mentions) {
    return {std::move(args), std::nullopt, false, std::move(mentions)};
}

class AreaOptionTest : public testing::TestWithParam<AreaCase> {};

// Runs once for each row of the Cases table below.
TEST_P(AreaOptionTest, GivesTheAreasInListOrderOrAnError) {
    const AreaCase& c = GetParam();
    const Result<CliOptions> result = ParseCommandLine(c.args);
    // Has to be an ASSERT: the lines after it read either the error or the options, and a result
    // holds only the one that matches its outcome.
    ASSERT_EQ(result.ok(), c.ok);
    if (!c.ok) {
        EXPECT_EQ(result.error().kind, ErrorKind::kBadArgument);
        EXPECT_NE(result.error().detail.find(c.error_mentions), std::string::npos)
            << result.error().detail;
        return;
    }
    // Compares order as well as content, so the typed "28,0,12" has to come back as 0, 12, 28. An
    // unset optional equals only nullopt, which keeps "no --areas given" apart from an empty list.
    EXPECT_EQ(result->areas, c.areas);
}

// Numbers and names may be mixed, and repeats collapse: "5,5,3,5,青森県" gives 1, 3, 5. A second
// --areas replaces the first instead of adding to it. The numbers run from 0 to 52, so 53 and the
// range 0-53 are refused whole, not cut to fit. The value "-1" is read as a bad area, not as
// another option. An empty item refuses the whole list, even a trailing one as in "1,".
INSTANTIATE_TEST_SUITE_P(
    Cases, AreaOptionTest,
    testing::Values(Takes({}, std::nullopt),
                    Takes({"--areas", "0,12,52"}, std::vector<int>{0, 12, 52}),
                    Takes({"--areas=7"}, std::vector<int>{7}),
                    Takes({"--areas", "東京都23区,海外"}, std::vector<int>{12, 52}),
                    Takes({"--areas", "海外,0,東京都23区以外"}, std::vector<int>{0, 13, 52}),
                    Takes({"--areas", "all"}, AllAreas()), Takes({"--areas", "3,all"}, AllAreas()),
                    Takes({"--areas", "5,5,3,5,青森県"}, std::vector<int>{1, 3, 5}),
                    Takes({"--areas", "28,0,12"}, std::vector<int>{0, 12, 28}),
                    Takes({"--areas", "007"}, std::vector<int>{7}),
                    Takes({"--areas", "0", "--areas", "1"}, std::vector<int>{1}),
                    // Ranges, and what a Japanese keyboard types.
                    Takes({"--areas", "0-3"}, std::vector<int>{0, 1, 2, 3}),
                    Takes({"--areas", "50-52,2"}, std::vector<int>{2, 50, 51, 52}),
                    Takes({"--areas", "5-5"}, std::vector<int>{5}),
                    Takes({"--areas", "１２,５２"}, std::vector<int>{12, 52}),
                    Takes({"--areas", "０－２"}, std::vector<int>{0, 1, 2}),
                    Takes({"--areas", "1, 3,　海外 "}, std::vector<int>{1, 3, 52}),
                    Takes({"--areas", "1、東京都２３区"}, std::vector<int>{1, 12}),
                    Refuses({"--areas", "53"}, "53"), Refuses({"--areas", "-1"}, "-1"),
                    Refuses({"--areas", "ALL"}, "ALL"), Refuses({"--areas", "1,,2"}, "1,,2"),
                    Refuses({"--areas", "1,"}, "1,"), Refuses({"--areas", " , "}, " , "),
                    Refuses({"--areas="}, ""), Refuses({"--areas"}, "--areas"),
                    Refuses({"--areas", "3-1"}, "範囲が正しくありません: 3-1"),
                    Refuses({"--areas", "0-53"}, "0-53"), Refuses({"--areas", "2-"}, "2-"),
                    Refuses({"--areas", "0-東京"}, "0-東京"),
                    // An unknown name lists the areas it begins, and where the
                    // whole list is.
                    Refuses({"--areas", "東京"},
                            "東京\n候補: 東京都23区, 東京都23区以外\n取得エリアの番号と名前は "
                            "palvenor-cli --list-areas"),
                    // A slip of one character is suggested, never taken.
                    Refuses({"--areas", "大坂府"},
                            "大坂府\n候補: 大阪府大阪市, 大阪府北部, 大阪府東部, 大阪府南部\n"
                            "取得エリアの番号と名前は"),
                    Refuses({"--areas", "0,北海到"}, "北海到\n候補: 北海道\n")));

// What a mistyped name suggests: the names it is a few characters away from
// the start of, and none that only shares a character with it.
struct SuggestionCase {
    // Raw bytes as typed, which need not be valid UTF-8: one row passes three bytes that form no
    // character and expects no suggestion and no failure.
    const char* typed;
    // In the order of the area list, not by closeness: "東京都23区以内" is one character from "東京都23区以外"
    // yet "東京都23区" still comes first.
    std::vector<std::string> names;
};

// Distance is measured from the start of a name. "大坂府" needs one replaced character to match the
// first three of "大阪府北部", so that name is offered; "名古屋" stands in the middle of "愛知県名古屋市" and
// gives nothing.
TEST(AreaSuggestionTest, SuggestsNamesFewEditsAwayAndNothingFarther) {
    const SuggestionCase cases[] = {
        {"大坂府", {"大阪府大阪市", "大阪府北部", "大阪府東部", "大阪府南部"}},
        {"大阪阪府", {"大阪府大阪市", "大阪府北部", "大阪府東部", "大阪府南部"}},
        {"東京", {"東京都23区", "東京都23区以外"}},
        {"東京都23区以内", {"東京都23区", "東京都23区以外"}},
        {"北海到", {"北海道"}},
        {"神奈河県", {"神奈川県"}},
        {"鹿児県", {"鹿児島県"}},
        {"愛知県名護屋市", {"愛知県名古屋市", "愛知県名古屋市以外"}},
        {"和歌山", {"和歌山県"}},
        {"大", {"大阪府大阪市", "大阪府北部", "大阪府東部", "大阪府南部", "大分県"}},
        // Two characters one apart from a name share half of it: no slip.
        {"大分", {"大分県"}},
        {"京都", {"京都府"}},
        {"東北", {}},
        {"名古屋", {}},
        {"ALL", {}},
        {"", {}},
        {"\xff\xfe\xfd", {}},
    };
    for (const SuggestionCase& c : cases) {
        SCOPED_TRACE(c.typed);
        std::vector<std::string> names;
        // SuggestAreas gives area numbers; they are turned into names so that the table and a
        // failure message can be read without the list at hand.
        for (const int area : SuggestAreas(c.typed)) {
            names.push_back(AreaNames[area]);
        }
        EXPECT_EQ(names, c.names);
    }
}

// Holds accepted names only; refused ones are checked in RefusesAFolder, which needs a real folder
// on disk.
struct OutputCase {
    std::vector<std::string> args;
    std::string output;
};

// With the prefix Cases, these tests run as the suite "Cases/OutputOptionTest", so the plain TEST
// further down that uses the same name belongs to a separate suite.
class OutputOptionTest : public testing::TestWithParam<OutputCase> {};

TEST_P(OutputOptionTest, AppendsCsvUnlessTheNameEndsInIt) {
    const Result<CliOptions> result = ParseCommandLine(GetParam().args);
    // The text after << is evaluated only when the assertion fails, so error() is not called on a
    // result that succeeded.
    ASSERT_TRUE(result.ok()) << result.error().detail;
    EXPECT_EQ(result->output, GetParam().output);
}

// The ending is compared without regard to case, and the user's spelling is kept: "data.cSv" stays
// as it is. Only the end of the last path part counts, so "dir.csv/data" and "a.csv.bak" both gain
// ".csv". A name that is nothing but ".csv" is accepted unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputOptionTest,
    testing::Values(OutputCase{{}, "弁理士一覧.csv"}, OutputCase{{"--output", "data"}, "data.csv"},
                    OutputCase{{"--output", "data.csv"}, "data.csv"},
                    OutputCase{{"--output", "data.CSV"}, "data.CSV"},
                    OutputCase{{"--output=data.cSv"}, "data.cSv"},
                    OutputCase{{"--output", "data.txt"}, "data.txt.csv"},
                    OutputCase{{"--output", "a.csv.bak"}, "a.csv.bak.csv"},
                    OutputCase{{"--output", "dir.csv/data"}, "dir.csv/data.csv"},
                    OutputCase{{"--output", "/tmp/x/.csv"}, "/tmp/x/.csv"},
                    OutputCase{{"--output", "結果"}, "結果.csv"}));

// The form and the name's extension together, in whichever order the options
// come: going on keeps a name that ends in any form's extension, since the
// journal says which form it is (and refuses a --format that differs).
struct FormCase {
    std::vector<std::string> args;
    // Stays nullopt when no --format is given, even if the output name ends in ".xlsx"; the name
    // alone does not choose a form.
    std::optional<FileForm> form;
    std::string output;
};

TEST(FormOptionTest, SetsTheFormAndTheExtension) {
    // The same name can end differently: "data.xlsx" without a form becomes "data.xlsx.csv" on a
    // new run but is kept with --resume. A resumed name without a known extension still gets one,
    // from --format if given and ".csv" otherwise. The last --format wins.
    const FormCase cases[] = {
        {{}, std::nullopt, "弁理士一覧.csv"},
        {{"--format", "sjis"}, FileForm::kShiftJisCsv, "弁理士一覧.csv"},
        {{"--format", "utf8"}, FileForm::kUtf8Csv, "弁理士一覧.csv"},
        {{"--format=xlsx"}, FileForm::kXlsx, "弁理士一覧.xlsx"},
        {{"--format", "xlsx", "--output", "保存 先/弁理士一覧"},
         FileForm::kXlsx,
         "保存 先/弁理士一覧.xlsx"},
        {{"--output", "保存 先/弁理士一覧.csv", "--format", "xlsx"},
         FileForm::kXlsx,
         "保存 先/弁理士一覧.csv.xlsx"},
        {{"--format", "xlsx", "--output", "data.XLSX"}, FileForm::kXlsx, "data.XLSX"},
        {{"--format", "utf8", "--output", "data.xlsx"}, FileForm::kUtf8Csv, "data.xlsx.csv"},
        {{"--resume", "--output", "保存 先/弁理士一覧.xlsx"},
         std::nullopt,
         "保存 先/弁理士一覧.xlsx"},
        {{"--resume", "--output", "data.CSV"}, std::nullopt, "data.CSV"},
        {{"--resume", "--output", "data"}, std::nullopt, "data.csv"},
        {{"--output", "data.xlsx"}, std::nullopt, "data.xlsx.csv"},
        {{"--resume", "--format", "xlsx", "--output", "data.csv"}, FileForm::kXlsx, "data.csv"},
        {{"--resume", "--format", "xlsx", "--output", "data"}, FileForm::kXlsx, "data.xlsx"},
        {{"--format", "utf8", "--format", "xlsx"}, FileForm::kXlsx, "弁理士一覧.xlsx"},
    };
    for (const FormCase& c : cases) {
        const Result<CliOptions> result = ParseCommandLine(c.args);
        // A vector of strings has no stream operator of its own, so PrintToString writes out the
        // arguments to show which row failed.
        ASSERT_TRUE(result.ok()) << testing::PrintToString(c.args) << result.error().detail;
        EXPECT_EQ(result->form, c.form) << testing::PrintToString(c.args);
        EXPECT_EQ(result->output, c.output) << testing::PrintToString(c.args);
    }
}

TEST(FormOptionTest, RefusesAnyOtherWordNamingTheThree) {
    // The word must match exactly: capitals, a hyphen, an empty value and a list of two valid
    // words are all refused.
    for (const std::string value : {"csv", "XLSX", "", "utf-8", "sjis,xlsx"}) {
        const Result<CliOptions> result = ParseCommandLine({"--format", value});
        ASSERT_FALSE(result.ok()) << value;
        EXPECT_EQ(result.error().kind, ErrorKind::kBadArgument);
        EXPECT_EQ(result.error().detail,
                  "--format には sjis, utf8, xlsx のいずれかを指定してください: " + value);
    }
    // An option with nothing after it gets a different message from one followed by an empty
    // string, which the loop above covers.
    const Result<CliOptions> missing = ParseCommandLine({"--format"});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().detail, "オプションに値がありません: --format");
}

// --update names the previous file; the output is that file unless --output
// names another, which gets the form's extension as always.
struct UpdateCase {
    std::vector<std::string> args;
    // Unset unless --update is given; the output then falls back to the default name, as the last
    // row shows, and --no-changes is accepted by itself.
    std::optional<std::string> update;
    std::string output;
    bool no_changes;
};

TEST(UpdateOptionTest, TakesThePreviousFileAndTheOutput) {
    const UpdateCase cases[] = {
        {{"--update", "取得 結果/弁理士一覧.csv"},
         "取得 結果/弁理士一覧.csv",
         "取得 結果/弁理士一覧.csv",
         false},
        {{"--update=前回.csv", "--output", "今月"}, "前回.csv", "今月.csv", false},
        {{"--output", "今月.csv", "--update", "前回.csv", "--no-changes"},
         "前回.csv",
         "今月.csv",
         true},
        {{"--no-changes"}, std::nullopt, "弁理士一覧.csv", true},
    };
    for (const UpdateCase& c : cases) {
        const Result<CliOptions> options = ParseCommandLine(c.args);
        // front() needs a row with at least one argument, which each row here has.
        ASSERT_TRUE(options.ok()) << c.args.front();
        EXPECT_EQ(options->update, c.update);
        EXPECT_EQ(options->output, c.output);
        EXPECT_EQ(options->no_changes, c.no_changes);
    }
    // The form is settled before the name is completed: an update of a
    // book without --format is a book, whatever --output says.
    const std::filesystem::path book_folder =
        std::filesystem::temp_directory_path() / std::filesystem::path(u8"palvenor 先月 の一覧");
    // An existing folder is no error here and the stream below truncates the file, so remains of
    // an earlier run do no harm.
    std::filesystem::create_directories(book_folder);
    const std::filesystem::path book_path = book_folder / std::filesystem::path(u8"先月.xlsx");
    // The parser takes ordinary strings, while u8string() yields char8_t; copying the bytes keeps
    // the UTF-8 text unchanged.
    const std::u8string book_utf8 = book_path.u8string();
    const std::string book(book_utf8.begin(), book_utf8.end());
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // any parse below. They are the opening of a ZIP archive, the container of an .xlsx book;
    // nothing after them is a real workbook.
    std::ofstream(book_path, std::ios::binary) << std::string("PK\x03\x04", 4) << "rest";
    // With no --format the form comes from the previous file, so "今月" becomes "今月.xlsx". An
    // explicit "sjis" overrides that and gives "今月.csv", although --output comes first on that
    // command line.
    const struct {
        std::vector<std::string> args;
        std::string output;
    } book_cases[] = {
        {{"--update", book, "--output", "今月"}, "今月.xlsx"},
        {{"--update", book, "--output", "今月.xlsx"}, "今月.xlsx"},
        {{"--output", "今月", "--update", book, "--format", "sjis"}, "今月.csv"},
        {{"--update", book}, book},
    };
    for (const auto& c : book_cases) {
        const Result<CliOptions> options = ParseCommandLine(c.args);
        ASSERT_TRUE(options.ok());
        EXPECT_EQ(options->output, c.output);
    }
    // Only after the last case, since those cases name the file inside.
    std::filesystem::remove_all(book_folder);

    const Result<CliOptions> empty = ParseCommandLine({"--update", ""});
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().detail, "--update に前回のファイルの名前を指定してください。");
    const Result<CliOptions> folder = ParseCommandLine({"--update", "out/"});
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().detail,
              "--update にはフォルダーではなくファイルの名前を指定してください: out/");
}

// A name that can only mean a folder is refused rather than turned into a
// hidden ".csv" inside it or a file beside it.
TEST(OutputOptionTest, RefusesAFolder) {
    std::string existing = testing::TempDir();  // ends with a slash
    // Without its slash the path looks like any file name, so only a look at the disk can tell
    // that it is a folder. The loop tries it both ways.
    existing.pop_back();
    for (const std::string& value :
         {std::string("out/"), std::string("."), std::string("a/.."), existing, existing + "/"}) {
        const Result<CliOptions> result = ParseCommandLine({"--output", value});
        ASSERT_FALSE(result.ok()) << value;
        EXPECT_EQ(result.error().detail,
                  "--output にはフォルダーではなくファイルの名前を指定してください: " + value);
    }
}

struct DelayCase {
    // Kept as text because many rows are not numbers at all.
    std::string value;
    int ms;  // -1: refused
};

class DelayOptionTest : public testing::TestWithParam<DelayCase> {};

TEST_P(DelayOptionTest, AcceptsOnlyAWholeNumberOfMillisecondsInRange) {
    const Result<CliOptions> result = ParseCommandLine({"--delay-ms", GetParam().value});
    if (GetParam().ms < 0) {
        ASSERT_FALSE(result.ok());
        // The message has to state the accepted range, so changing the limit means changing this
        // text and the boundary rows below.
        EXPECT_NE(result.error().detail.find("--delay-ms には 0 から 600000 までの整数"),
                  std::string::npos)
            << result.error().detail;
        return;
    }
    ASSERT_TRUE(result.ok()) << result.error().detail;
    EXPECT_EQ(result->delay.count(), GetParam().ms);
}

// Both ends of the range are included: 600000 passes and 600001 does not. The whole value must be
// digits, so "10ms" is not read as 10 nor "1.5" as 1. The last row is too large for a 32-bit int
// and must be refused, not wrapped.
INSTANTIATE_TEST_SUITE_P(Cases, DelayOptionTest,
                         testing::Values(DelayCase{"0", 0}, DelayCase{"1500", 1500},
                                         DelayCase{"600000", 600000}, DelayCase{"600001", -1},
                                         DelayCase{"-1", -1}, DelayCase{"abc", -1},
                                         DelayCase{"", -1}, DelayCase{"10ms", -1},
                                         DelayCase{"1.5", -1}, DelayCase{"99999999999", -1}));

TEST(CommandLineTest, DefaultsWhenNothingIsGiven) {
    const Result<CliOptions> result = ParseCommandLine({});
    ASSERT_TRUE(result.ok());
    // The same 300 that HelpGivesThePausesDefault expects in the usage text; the two change
    // together.
    EXPECT_EQ(result->delay.count(), 300);
    EXPECT_TRUE(result->site_base.empty());
    EXPECT_FALSE(result->quiet || result->help || result->version || result->list_areas);
}

TEST(CommandLineTest, ShortHelpIsHelp) {
    const Result<CliOptions> result = ParseCommandLine({"-h"});
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result->help);
}

TEST(CommandLineTest, SetsFlagsAndValues) {
    const Result<CliOptions> result =
        ParseCommandLine({"--quiet", "--list-areas", "--site-base", "http://127.0.0.1:8080"});
    ASSERT_TRUE(result.ok()) << result.error().detail;
    EXPECT_TRUE(result->quiet);
    EXPECT_TRUE(result->list_areas);
    EXPECT_FALSE(result->help);
    EXPECT_EQ(result->site_base, "http://127.0.0.1:8080");
}

TEST(CommandLineTest, RefusesWhatItDoesNotKnow) {
    // Only "-h" is tested as a short form that works; "-q" is not one for --quiet. A bare file
    // name is no substitute for --output, a flag takes no "=value", and --output needs a value
    // that is not empty.
    const std::vector<std::vector<std::string>> refused = {
        {"--bogus"}, {"-q"}, {"data.csv"}, {"--quiet=yes"}, {"--output"}, {"--output", ""}};
    for (const auto& args : refused) {
        const Result<CliOptions> result = ParseCommandLine(args);
        ASSERT_FALSE(result.ok()) << args[0];
        EXPECT_EQ(result.error().kind, ErrorKind::kBadArgument) << args[0];
        EXPECT_FALSE(result.error().detail.empty()) << args[0];
    }
}

TEST(CommandLineTest, HelpGivesThePausesDefault) {
    const std::string usage = UsageText();
    // The default appears twice, in the Japanese part and in the English part, and each is
    // checked.
    EXPECT_NE(usage.find("既定: 300)"), std::string::npos) << usage;
    EXPECT_NE(usage.find("(default 300)"), std::string::npos) << usage;
    // No brace may appear anywhere in the text, so a placeholder in braces left unfilled would
    // fail here.
    EXPECT_EQ(usage.find('{'), std::string::npos) << usage;
}

}  // namespace
}  // namespace palvenor::cli
