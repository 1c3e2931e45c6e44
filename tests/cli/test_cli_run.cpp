// The built program against the stand-in site on loopback: what a user or a
// script sees, from the exit code to the bytes of the file.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "cli/cli_texts.h"
#include "core/base/messages.h"
#include "core/base/text_format.h"
#include "core/config/areas.h"
#include "core/run/result_file.h"
#include "core/site/record.h"
#include "core/site/site.h"
#include "core/system/instance_lock.h"
#include "core/text/cp932.h"
#include "file_text.h"
#include "header_only_file.h"
#include "page_server.h"
#include "standin/standin_site.h"

namespace palvenor::cli {
namespace {

using test::Contains;
using test::HeaderOnlyFile;
using test::ReadFile;

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr auto kRunTimeout = seconds(60);

// The first line of a message, enough to recognise it in the program's output.
std::string FirstLine(const char* message) {
    const std::string text = message;
    return text.substr(0, text.find('\n'));
}

// Quoted fields of a line, each followed by a comma or the line's end (CP932
// trail bytes are never '"' or ','), or -1 when the line is not made of them.
int QuotedFieldCount(const std::string& line) {
    int fields = 0;
    size_t at = 0;
    while (at < line.size()) {
        if (line[at] != '"') {
            return -1;
        }
        // A doubled quote belongs to the value; a single one closes it.
        size_t close = line.find('"', at + 1);
        while (close != std::string::npos && close + 1 < line.size() && line[close + 1] == '"') {
            close = line.find('"', close + 2);
        }
        if (close == std::string::npos) {
            return -1;
        }
        ++fields;
        at = close + 1;
        if (at < line.size() && line[at++] != ',') {
            return -1;
        }
    }
    return fields;
}

// Lines of a CSV file that must end every line with CR LF; fails the test
// when one does not.
std::vector<std::string> CrLfLines(const std::string& content) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        const size_t lf = content.find('\n', start);
        if (lf == std::string::npos) {
            ADD_FAILURE() << "the file does not end with a line break";
            break;
        }
        EXPECT_TRUE(lf > start && content[lf - 1] == '\r') << "line " << lines.size() + 1;
        lines.push_back(content.substr(start, lf - start - 1));
        start = lf + 1;
    }
    return lines;
}

// A well-formed result file: the header, then complete records.
void ExpectWellFormed(const std::string& content, const std::string& dir) {
    const std::vector<std::string> lines = CrLfLines(content);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0] + "\r\n", HeaderOnlyFile(dir));
    // Records end with a comma after the last quoted field; the header does not.
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(QuotedFieldCount(lines[i]), kColumnCount) << "line " << i + 1;
        EXPECT_EQ(lines[i].back(), ',') << "line " << i + 1;
    }
}

// A loopback port that refuses connections: bound, never listening.
class RefusingPort {
public:
    RefusingPort() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~RefusingPort() { close(fd_); }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A message is told apart from a page's worth of progress by its first word.
void ExpectEveryLineNamesTheProgram(const std::string& err) {
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind("palvenor-cli: ", 0), 0u) << line;
    }
}

struct RunResult {
    int exit_code = -1;  // -1: killed after the time-out
    std::string out;
    std::string err;
};

class CliRunTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "palvenor-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        ASSERT_TRUE(site_.Start(0));
        site_base_ = site_.BaseUrl();
    }
    void TearDown() override {
        site_.Stop();
        std::filesystem::remove_all(dir_);
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    void WriteSettings(const std::string& area_value) {
        std::ofstream(Path("kst.ini"), std::ios::binary)
            << "[Config]\r\nArea=" << area_value << "\r\n";
    }

    // The command line's files all in the test's folder, the site the stand-in.
    std::vector<std::string> ChildEnvironment() const {
        std::vector<std::string> env = test::CleanEnvironment();
        env.push_back("PALVENOR_SITE_BASE=" + site_base_);
        env.push_back("PALVENOR_PAGE_FILE=" + Path("tmp.dat"));
        env.push_back("PALVENOR_LOCK_FILE=" + Path("palvenor.lock"));
        env.push_back("PALVENOR_SETTINGS_FILE=" + Path("kst.ini"));
        env.push_back("PALVENOR_JOURNAL_DIR=" + Path("journal"));
        // Where finished files are remembered, beside the window's state.
        env.push_back("PALVENOR_STATE_FILE=" + Path("state/window.ini"));
        return env;
    }

    std::unique_ptr<test::ChildProcess> Start(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {PALVENOR_CLI_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        auto child = std::make_unique<test::ChildProcess>(argv, ChildEnvironment(), dir_,
                                                          Path("out.txt"), Path("err.txt"));
        EXPECT_TRUE(child->Started());
        return child;
    }

    RunResult Collect(test::ChildProcess& child, milliseconds timeout) {
        RunResult result;
        result.exit_code = child.Wait(timeout).value_or(-1);
        result.out = ReadFile(Path("out.txt"));
        result.err = ReadFile(Path("err.txt"));
        return result;
    }

    RunResult Run(const std::vector<std::string>& args) {
        auto child = Start(args);
        return Collect(*child, kRunTimeout);
    }

    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const auto& request : site_.Requests()) {
            targets.push_back(request.target);
        }
        return targets;
    }

    // Areas whose result list was asked for, in the order asked.
    std::vector<int> ListedAreas() const {
        std::vector<int> areas;
        for (const std::string& target : Targets()) {
            if (!Contains(target, "search1.php")) {
                continue;
            }
            for (int i = 0; i < kAreaCount; ++i) {
                const std::string query = BuildAreaQuery(i);
                if (target.size() >= query.size() &&
                    target.compare(target.size() - query.size(), query.size(), query) == 0) {
                    areas.push_back(i);
                }
            }
        }
        return areas;
    }

    // The site of a later month, at the same address: a file's records name
    // the site they came from.
    void ServeMonth(int revision) {
        const int port = site_.Port();
        site_.Stop();
        standin::Options options;
        options.revision = revision;
        later_ = std::make_unique<standin::StandinSite>(options);
        ASSERT_TRUE(later_->Start(port));
    }

    std::string dir_;
    standin::StandinSite site_{standin::Options{}};
    std::unique_ptr<standin::StandinSite> later_;
    std::string site_base_;
};

TEST_F(CliRunTest, SavesHeaderAndRecordsInTheDefaultFileAndSaysHowMany) {
    const RunResult result = Run({"--areas", "12,52", "--delay-ms", "0"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::string csv = ReadFile(Path(msg::kDefaultOutputName));
    ExpectWellFormed(csv, dir_);
    const size_t records = CrLfLines(csv).size() - 1;
    ASSERT_GT(records, 0u) << "the Tokyo wards of the stand-in site list attorneys";
    EXPECT_TRUE(Contains(result.out, std::to_string(records) + " 件を " + msg::kDefaultOutputName +
                                         " に保存しました。"))
        << result.out;
    // A log gets plain lines: each area named, no terminal control codes.
    EXPECT_TRUE(Contains(result.err, std::string("[1/2] ") + AreaNames[12])) << result.err;
    EXPECT_TRUE(Contains(result.err, std::string("[2/2] ") + AreaNames[52])) << result.err;
    EXPECT_FALSE(Contains(result.err, "\r") || Contains(result.err, "\x1b"));
    EXPECT_FALSE(std::filesystem::exists(Path("tmp.dat")));
}

// Area 13's attorney who moved in month 1: one entry new, one gone, the
// rest taken over from last month's file. The counts come from the stand-in.
struct UpdateTarget {
    const char* name;
    std::vector<std::string> output_args;  // none: over the previous file
    std::string output;
    std::string report;
};

TEST_F(CliRunTest, UpdateWritesOverThePreviousFileOrBesideIt) {
    int added = 0, removed = 0;
    for (const auto& change : standin::DirectoryFor(standin::Scale::Small, 1).Changes()) {
        if (change.area == 13) {
            added += change.kind != standin::ChangeKind::Removed ? 1 : 0;
            removed += change.kind != standin::ChangeKind::Added ? 1 : 0;
        }
    }
    ASSERT_GT(added + removed, 0);
    std::filesystem::create_directories(test::Utf8Path(Path("取得 結果")));
    const std::string previous = "取得 結果/弁理士一覧.csv";
    ASSERT_EQ(Run({"--areas", "13", "--delay-ms", "0", "--output", previous}).exit_code, 0);
    const std::string month0 = ReadFile(Path(previous));
    ServeMonth(1);
    const UpdateTarget targets[] = {
        {"beside",
         {"--output", "取得 結果/今月.csv"},
         "取得 結果/今月.csv",
         "取得 結果/今月_変更.csv"},
        {"over it", {}, previous, "取得 結果/弁理士一覧_変更.csv"},
    };
    for (const UpdateTarget& target : targets) {
        SCOPED_TRACE(target.name);
        std::vector<std::string> args = {"--areas", "13", "--delay-ms", "0", "--update", previous};
        args.insert(args.end(), target.output_args.begin(), target.output_args.end());
        const RunResult result = Run(args);
        ASSERT_EQ(result.exit_code, 0) << result.err;
        const std::string csv = ReadFile(Path(target.output));
        ExpectWellFormed(csv, dir_);
        const int records = static_cast<int>(CrLfLines(csv).size()) - 1;
        EXPECT_TRUE(Contains(result.out, Formatted(msg::kChangeSummaryFormat, added, removed, 0, 0,
                                                   target.report.c_str())))
            << result.out;
        EXPECT_TRUE(Contains(result.out, Formatted(msg::kReusedFormat, records - added)))
            << result.out;
        EXPECT_TRUE(std::filesystem::exists(test::Utf8Path(Path(target.report))));
        if (target.output != previous) {
            EXPECT_EQ(ReadFile(Path(previous)), month0);
        }
    }
    EXPECT_EQ(ReadFile(Path(previous)), ReadFile(Path("取得 結果/今月.csv")));
}

// --no-changes: the counts are told, no report is written.
TEST_F(CliRunTest, NoChangesWritesNoReport) {
    ASSERT_EQ(Run({"--areas", "13", "--delay-ms", "0"}).exit_code, 0);
    ServeMonth(1);
    const RunResult result = Run({"--areas", "13", "--delay-ms", "0", "--no-changes"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, "追加 ")) << result.out;
    EXPECT_FALSE(Contains(result.out, "変更の一覧")) << result.out;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        EXPECT_FALSE(Contains(entry.path().filename().string(), msg::kChangeReportSuffix));
    }
}

// A file that is no result file of this site is refused before anything is
// touched, with the reason and the file.
TEST_F(CliRunTest, UpdateRefusesWhatItCannotCompareWith) {
    std::ofstream(test::Utf8Path(Path("メモ.csv")), std::ios::binary) << "\"名前\"\r\n";
    const RunResult result =
        Run({"--areas", "13", "--delay-ms", "0", "--update", "メモ.csv", "--output", "新.csv"});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_TRUE(Contains(result.err, msg::kPreviousNotResultFile)) << result.err;
    EXPECT_TRUE(Contains(result.err, "メモ.csv")) << result.err;
    EXPECT_EQ(ReadFile(Path("メモ.csv")), "\"名前\"\r\n");
    EXPECT_FALSE(std::filesystem::exists(test::Utf8Path(Path("新.csv"))));
    EXPECT_TRUE(Targets().empty());
}

// A result file with a row that is no record, given or as the output: the
// run stops before any page, with the reason and the line, the file as it
// was.
TEST_F(CliRunTest, RowThatIsNoRecordStopsBeforeAnyPage) {
    std::filesystem::create_directories(test::Utf8Path(Path("先月 の一覧")));
    const std::string previous = "先月 の一覧/弁理士一覧.csv";
    ASSERT_EQ(Run({"--areas", "13", "--delay-ms", "0", "--output", previous}).exit_code, 0);
    std::string edited = ReadFile(Path(previous));
    // The user's note in place of the second record's first cell, unquoted
    // and holding a comma.
    const size_t second = edited.find("\r\n", edited.find("\r\n") + 2) + 2;
    edited.replace(second, edited.find("\",", second) + 1 - second, Utf8ToCp932("確認済み, 4月"));
    std::ofstream(test::Utf8Path(Path(previous)), std::ios::binary) << edited;
    site_.ClearRequests();
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"given to update", {"--update", previous, "--output", "新.csv"}},
        {"the output of a full run", {"--output", previous}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--areas", "13", "--delay-ms", "0"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult result = Run(args);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_TRUE(Contains(result.err, msg::kPreviousUnreadableRows)) << result.err;
        EXPECT_TRUE(
            Contains(result.err, Formatted(msg::kUnreadableLinesFormat, "弁理士一覧.csv", "3")))
            << result.err;
        EXPECT_EQ(ReadFile(Path(previous)), edited);
        EXPECT_FALSE(std::filesystem::exists(test::Utf8Path(Path("新.csv"))));
        EXPECT_TRUE(Targets().empty());
    }
}

TEST_F(CliRunTest, ReplacesAnExistingFileAndAppendsCsv) {
    std::ofstream(Path("data.txt.csv"))
        << "an older file, longer than a header line will be " << std::string(4096, 'x') << "\n";
    const RunResult result = Run({"--areas", "52", "--delay-ms", "0", "--output", "data.txt"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::string csv = ReadFile(Path("data.txt.csv"));
    EXPECT_FALSE(Contains(csv, "older"));
    ExpectWellFormed(csv, dir_);
}

struct AreaChoice {
    const char* what;
    std::vector<std::string> args;
    std::string settings;  // the Area value of kst.ini
    std::vector<int> listed;
};

TEST_F(CliRunTest, AsksForTheChosenAreasOnceEachInListOrder) {
    const AreaChoice choices[] = {
        {"command line, shuffled with a duplicate",
         {"--areas", "52,海外,12,0,12"},
         "",
         {0, 12, 52}},
        {"command line over the settings", {"--areas", "5"}, "1111", {5}},
        {"settings", {}, std::string(40, '0') + "1" + std::string(11, '0') + "1" + "111", {40, 52}},
    };
    for (const AreaChoice& choice : choices) {
        site_.ClearRequests();
        WriteSettings(choice.settings);
        std::vector<std::string> args = choice.args;
        args.insert(args.end(), {"--delay-ms", "0", "--quiet"});
        const RunResult result = Run(args);
        EXPECT_EQ(result.exit_code, 0) << choice.what << "\n" << result.err;
        EXPECT_EQ(ListedAreas(), choice.listed) << choice.what;
    }
}

struct Refusal {
    const char* what;
    std::vector<std::string> args;
    std::string settings;
    int exit_code;
    std::string err_has;
};

TEST_F(CliRunTest, RefusesToRunWithoutFetchingAnything) {
    std::filesystem::create_directory(Path("busy.csv"));  // cannot be deleted like a file
    const Refusal refusals[] = {
        {"no area ticked", {}, "0000", 2, msg::kNoAreaSelected},
        {"no settings file", {}, "", 2, "--areas で取得エリアを指定してください"},
        {"unknown area", {"--areas", "0,北海"}, "", 2, "北海\npalvenor-cli: 候補: 北海道\n"},
        {"bad option", {"--areas", "0", "--delay", "5"}, "", 2, "--delay"},
        {"bad site address",
         {"--areas", "0", "--site-base", "ftp://127.0.0.1"},
         "",
         2,
         "\npalvenor-cli: ftp://127.0.0.1（--site-base で指定）\n"},
        {"output in a missing folder",
         {"--areas", "0", "--output", "missing/out.csv"},
         "",
         1,
         FirstLine(msg::kOutputNotOpened)},
        {"output naming a folder",
         {"--areas", "0", "--output", "busy.csv"},
         "",
         2,
         "フォルダーではなくファイルの名前を指定してください: busy.csv"},
    };
    for (const Refusal& refusal : refusals) {
        site_.ClearRequests();
        if (refusal.settings.empty()) {
            std::filesystem::remove(Path("kst.ini"));
        } else {
            WriteSettings(refusal.settings);
        }
        const RunResult result = Run(refusal.args);
        EXPECT_EQ(result.exit_code, refusal.exit_code) << refusal.what << "\n" << result.err;
        EXPECT_TRUE(Contains(result.err, refusal.err_has)) << refusal.what << "\n" << result.err;
        ExpectEveryLineNamesTheProgram(result.err);
        EXPECT_TRUE(Targets().empty()) << refusal.what;
    }
    EXPECT_TRUE(std::filesystem::is_directory(Path("busy.csv")));
}

// With no address anywhere, the user learns every place one can be given.
TEST_F(CliRunTest, MissingSiteAddressSaysWhereToGiveIt) {
#if !defined(PALVENOR_TEST_NO_BUILTIN_SITE)
    GTEST_SKIP() << "built with a site address";
#endif
    site_base_.clear();
    WriteSettings("1");
    const RunResult result = Run({"--output", "out.csv"});
    EXPECT_EQ(result.exit_code, 2) << result.err;
    for (const std::string& part :
         {FirstLine(msg::kSiteBaseMissing), "設定ファイル: " + Path("kst.ini"),
          std::string("--site-base URL または環境変数 PALVENOR_SITE_BASE")}) {
        EXPECT_TRUE(Contains(result.err, part)) << part << "\n" << result.err;
    }
    ExpectEveryLineNamesTheProgram(result.err);
    EXPECT_TRUE(Targets().empty());
    EXPECT_FALSE(std::filesystem::exists(Path("out.csv")));
}

TEST_F(CliRunTest, UnreachableSiteLeavesTheHeaderAndNamesTheFailedPages) {
    const RefusingPort closed;
    site_base_ = closed.Base();
    const auto started = std::chrono::steady_clock::now();
    const RunResult result = Run({"--areas", "all", "--delay-ms", "0", "--output", "out.csv"});
    // Three attempts at the first list, 1 s and 3 s apart, and no more.
    EXPECT_LT(std::chrono::steady_clock::now() - started, seconds(30));
    EXPECT_EQ(result.exit_code, 3) << result.err;
    EXPECT_EQ(ReadFile(Path("out.csv")), HeaderOnlyFile(dir_));
    const std::string host = closed.Base().substr(std::string("http://").size());
    EXPECT_TRUE(Contains(result.err, "palvenor-cli: サイトに接続できませんでした（" + host + ": " +
                                         msg::kErrorCannotConnect + "）。"))
        << result.err;
    EXPECT_TRUE(Contains(result.err, "1 ページを取得できませんでした")) << result.err;
    EXPECT_TRUE(Contains(result.err, closed.Base() + "/area/search1.php")) << result.err;
    EXPECT_FALSE(Contains(result.out, msg::kNothingFound)) << result.out;
}

// A file of the user's at the output stays as it was when the run cannot
// finish: the new records wait beside it, and the end says which file holds
// what.
TEST_F(CliRunTest, FileOfTheUsersStaysWhenTheSiteCannotBeReached) {
    const RefusingPort closed;
    site_base_ = closed.Base();
    const std::string mine =
        "\"登録番号\",\"弁理士名\",\"メモ\"\r\n\"1\",\"山田\",\"電話済み\"\r\n";
    std::ofstream(test::Utf8Path(Path("弁理士一覧.csv")), std::ios::binary) << mine;
    const RunResult result =
        Run({"--areas", "0", "--delay-ms", "0", "--output", Path("弁理士一覧.csv")});
    EXPECT_EQ(result.exit_code, 3) << result.err;
    EXPECT_EQ(ReadFile(Path("弁理士一覧.csv")), mine);
    EXPECT_TRUE(Contains(result.out, "弁理士一覧.csv は元のまま変わっていません。")) << result.out;
    EXPECT_TRUE(Contains(result.out, "弁理士一覧_更新中.csv にあります。")) << result.out;
    EXPECT_FALSE(Contains(result.out, "に保存しました")) << result.out;
}

// A site that answers every address with a page of another design is told
// as such, never as one that lists nobody; the run stops at its first list.
TEST_F(CliRunTest, RedesignedSiteIsToldNotTakenForAnEmptyOne) {
    site_.SetFault({.mode = standin::FaultMode::Layout});
    const auto started = std::chrono::steady_clock::now();
    const RunResult result = Run({"--areas", "all", "--output", "out.csv"});
    EXPECT_LT(std::chrono::steady_clock::now() - started, seconds(5));
    EXPECT_EQ(result.exit_code, 3) << result.err;
    const std::string first_list = site_base_ + "/area/search1.php";
    EXPECT_TRUE(Contains(
        result.err,
        "palvenor-cli: サイトのページの形式が変わったため読み取れませんでした（" + first_list))
        << result.err;
    EXPECT_TRUE(Contains(result.err, msg::kErrorPageNotUnderstood)) << result.err;
    EXPECT_FALSE(Contains(result.out, msg::kNothingFound)) << result.out;
    EXPECT_EQ(ListedAreas().size(), 1u);
    EXPECT_EQ(ReadFile(Path("out.csv")), HeaderOnlyFile(dir_));
}

// What a page says reaches the terminal written out: a serial holding escape
// sequences (a window title, a cleared screen) makes the address of a failed
// page, listed on stderr.
TEST_F(CliRunTest, HostileSerialInAFailedAddressIsWrittenOut) {
    test::PageServer pages;
    pages.Serve(ResultListAddress("", BuildAreaQuery(1)),
                "<p>1件</p>\n<form name=\"p\" action=\"search1_p.php\" method=\"post\">\n"
                "<input type=\"hidden\" name=\"office_serial\" value=\"7\">"
                "<input type=\"hidden\" name=\"serial\" value=\"9\x1b]0;owned\x07\x1b[2J\">\n");
    site_base_ = pages.Base();
    const RunResult result =
        Run({"--areas", "1", "--delay-ms", "0", "--quiet", "--output", "弁理士一覧.csv"});
    EXPECT_EQ(result.exit_code, 3) << result.err;
    EXPECT_TRUE(Contains(result.err, "1 ページを取得できませんでした")) << result.err;
    EXPECT_TRUE(Contains(result.err, "&serial=9\\x1b]0;owned\\x07\\x1b[2J&search=2")) << result.err;
    EXPECT_FALSE(Contains(result.err, "\x1b")) << result.err;
    EXPECT_FALSE(Contains(result.err, "\x07")) << result.err;
    ExpectEveryLineNamesTheProgram(result.err);
}

TEST_F(CliRunTest, SigtermStopsTheRunAndKeepsAWellFormedFile) {
    auto child = Start({"--areas", "all", "--delay-ms", "200", "--output", "out.csv"});
    // Wait until a few entries are in work: a list page and two detail pages.
    const auto deadline = std::chrono::steady_clock::now() + seconds(20);
    while (Targets().size() < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    ASSERT_GE(Targets().size(), 3u);
    ASSERT_TRUE(child->Signal(SIGTERM));
    const RunResult result = Collect(*child, seconds(20));
    EXPECT_EQ(result.exit_code, 130) << result.err;
    ExpectWellFormed(ReadFile(Path("out.csv")), dir_);
    EXPECT_TRUE(Contains(result.out, text::kStoppedByUser)) << result.out;
    EXPECT_FALSE(std::filesystem::exists(Path("tmp.dat")));
    // Nothing is begun after the stop: far from all 53 areas were asked for.
    EXPECT_LT(ListedAreas().size(), static_cast<size_t>(kAreaCount));
}

// A second instance is refused before it touches the file, and says what
// holds the lock: a window merely open is to be closed; a run in progress,
// the window's or another command line's, is to be waited for.
TEST_F(CliRunTest, SecondInstanceIsRefusedBeforeTouchingTheFileAndSaysWhy) {
    std::ofstream(Path("弁理士一覧.csv")) << "the other run's file";
    const auto expect_refused = [this](const char* told, const char* not_told) {
        const RunResult result = Run({"--areas", "0", "--delay-ms", "0"});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_TRUE(Contains(result.err, told)) << result.err;
        EXPECT_FALSE(Contains(result.err, not_told)) << result.err;
        EXPECT_EQ(ReadFile(Path("弁理士一覧.csv")), "the other run's file");
    };
    {
        InstanceLock window;
        ASSERT_TRUE(window.Acquire(Path("palvenor.lock")));
        {
            SCOPED_TRACE("a window open");
            expect_refused(text::kWindowOpen, text::kAnotherInstance);
        }
        InstanceLock::MarkRunning(true);
        {
            SCOPED_TRACE("the window's run");
            expect_refused(text::kAnotherInstance, text::kWindowOpen);
        }
        InstanceLock::MarkRunning(false);
        {
            SCOPED_TRACE("the window's run ended");
            expect_refused(text::kWindowOpen, text::kAnotherInstance);
        }
    }
    EXPECT_TRUE(Targets().empty());

    SCOPED_TRACE("another command line's run, held up by a page that hangs");
    site_.SetFault({standin::FaultMode::Hang, "search1.php", 1});
    test::ChildProcess first({PALVENOR_CLI_PATH, "--areas", "12", "--output", "最初 の 取得.csv"},
                             ChildEnvironment(), dir_, Path("first-out.txt"),
                             Path("first-err.txt"));
    ASSERT_TRUE(first.Started());
    const auto deadline = std::chrono::steady_clock::now() + seconds(20);
    while (Targets().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(5));
    }
    ASSERT_FALSE(Targets().empty()) << "the first run never asked for its page";
    expect_refused(text::kAnotherInstance, text::kWindowOpen);
    ASSERT_TRUE(first.Signal(SIGINT));
    EXPECT_EQ(first.Wait(seconds(10)), 130) << ReadFile(Path("first-err.txt"));
}

TEST_F(CliRunTest, QuietRunPrintsNothingOnStderr) {
    const RunResult result = Run({"--areas", "12", "--delay-ms", "0", "--quiet"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(Contains(result.out, "に保存しました。") ||
                Contains(result.out, msg::kNothingFound))
        << result.out;
}

}  // namespace
}  // namespace palvenor::cli
