// Going on with an interrupted run from the command line: the program killed
// at hard points, then continued, against the stand-in site on loopback.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "book_check.h"
#include "child_process.h"
#include "core/base/messages.h"
#include "core/base/running_hash.h"
#include "core/journal/journal_format.h"
#include "core/journal/run_journal.h"
#include "core/system/file_names.h"
#include "file_size_limit.h"
#include "file_text.h"
#include "standin/standin_site.h"

namespace palvenor::cli {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using test::Contains;
using test::ReadFile;

// The detail pages a CSV's records came from: the path and query of each
// record's last field.
std::vector<std::string> RecordTargets(const std::string& csv) {
    std::vector<std::string> targets;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        const size_t path = line.find("/area/search2.php");
        if (path != std::string::npos) {
            targets.push_back(line.substr(path, line.find('"', path) - path));
        }
    }
    return targets;
}

size_t LineCount(const std::string& path) {
    const std::string content = ReadFile(path);
    return static_cast<size_t>(std::count(content.begin(), content.end(), '\n'));
}

// How a run is cut off: SIGKILL while the site keeps a page from answering
// (one whose path and query contains hang, or the detail page of the
// uninterrupted run's record hang_record), or once the file holds
// after_records records.
struct HardStop {
    std::string hang;
    size_t after_records = 0;
    int hang_record = -1;
};

// What a power cut after the kill does to the files. The journal gets a
// last line cut short either way.
enum class PowerCut {
    None,
    // The file loses its end.
    LostEnd,
    // The file keeps its length, but its last bytes were never written:
    // zeros (as NTFS leaves them).
    ZeroedEnd,
};

struct ResumeCase {
    const char* name;
    std::vector<HardStop> stops;
    PowerCut cut = PowerCut::None;
};

// The output: the window's default name, in a folder with a Japanese name
// and a space.
const char kFolder[] = "取得 結果";
const char kOutput[] = "取得 結果/弁理士一覧.csv";

void PrintTo(const ResumeCase& c, std::ostream* os) {
    *os << c.name;
}

class ResumeFixture : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "palvenor-resume-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        std::filesystem::create_directory(Path(kFolder));
        ASSERT_TRUE(site_.Start(0));
    }
    void TearDown() override {
        site_.Stop();
        std::filesystem::remove_all(dir_);
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::unique_ptr<test::ChildProcess> Start(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {PALVENOR_CLI_PATH, "--quiet"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = test::CleanEnvironment();
        env.push_back("PALVENOR_PAGE_FILE=" + Path("tmp.dat"));
        env.push_back("PALVENOR_LOCK_FILE=" + Path("palvenor.lock"));
        env.push_back("PALVENOR_SETTINGS_FILE=" + Path("kst.ini"));
        env.push_back("PALVENOR_JOURNAL_DIR=" + Path("journal"));
        // Where finished files are remembered, beside the window's state.
        env.push_back("PALVENOR_STATE_FILE=" + Path("state/window.ini"));
        auto child =
            std::make_unique<test::ChildProcess>(argv, env, dir_, Path("out.txt"), Path("err.txt"));
        EXPECT_TRUE(child->Started());
        return child;
    }

    int Run(const std::vector<std::string>& args) {
        auto child = Start(args);
        return child->Wait(seconds(60)).value_or(-1);
    }

    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const auto& request : site_.Requests()) {
            targets.push_back(request.target);
        }
        return targets;
    }

    bool Asked(const std::string& part) const {
        for (const std::string& target : Targets()) {
            if (Contains(target, part)) {
                return true;
            }
        }
        return false;
    }

    // Waits, bounded, until the stop point is reached, then kills.
    void KillAt(test::ChildProcess& child, const HardStop& stop) {
        const auto deadline = std::chrono::steady_clock::now() + seconds(30);
        const auto reached = [&] {
            return stop.hang.empty() ? LineCount(Path(kOutput)) > stop.after_records
                                     : Asked(stop.hang);
        };
        while (!reached() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(5));
        }
        ASSERT_TRUE(reached()) << "the run never reached its stop";
        ASSERT_TRUE(child.Signal(SIGKILL));
        EXPECT_EQ(child.Wait(seconds(10)), 128 + SIGKILL);
    }

    // The bytes an uninterrupted run of areas 10-14 writes, into whole.csv.
    std::string WholeRun() {
        EXPECT_EQ(Run({"--site-base", site_.BaseUrl(), "--delay-ms", "0", "--areas", "10-14",
                       "--output", "whole.csv"}),
                  0);
        return ReadFile(Path("whole.csv"));
    }

    std::string JournalPath() const {
        for (const auto& entry : std::filesystem::directory_iterator(Path("journal"))) {
            return entry.path().string();
        }
        return {};
    }

    void CutLikeAPowerCut(PowerCut cut) {
        const auto size = std::filesystem::file_size(Path(kOutput));
        if (cut == PowerCut::LostEnd) {
            std::filesystem::resize_file(Path(kOutput), size / 2 + 300);
        } else {
            std::fstream file(Path(kOutput), std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(static_cast<std::streamoff>(size - 700));
            file << std::string(700, '\0');
        }
        std::ofstream(JournalPath(), std::ios::app | std::ios::binary) << "C 14 3 =1";
    }

    std::string dir_;
    standin::StandinSite site_{standin::Options{}};
};

class CliResumeTest : public ResumeFixture, public testing::WithParamInterface<ResumeCase> {};

const std::vector<std::string> kAreas = {"--areas", "10-14", "--output", kOutput};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST_P(CliResumeTest, ResumedRunEqualsAnUninterruptedOneAndAsksNoPageTwice) {
    const std::vector<std::string> site = {"--site-base", site_.BaseUrl()};
    const std::string whole = WholeRun();
    const std::vector<std::string> records = RecordTargets(whole);
    ASSERT_GT(records.size(), 25u);

    std::vector<std::string> args = With(With(site, kAreas), {"--delay-ms", "0"});
    for (HardStop stop : GetParam().stops) {
        if (stop.hang_record >= 0) {
            stop.hang = records[static_cast<size_t>(stop.hang_record)];
        }
        site_.ClearRequests();
        if (!stop.hang.empty()) {
            site_.SetFault({standin::FaultMode::Hang, stop.hang, 1});
        }
        auto child = Start(stop.after_records > 0 ? With(args, {"--delay-ms", "100"}) : args);
        KillAt(*child, stop);
        site_.ClearFaults();
        args = {"--resume", "--output", kOutput, "--delay-ms", "0"};
    }
    if (GetParam().cut != PowerCut::None) {
        CutLikeAPowerCut(GetParam().cut);
    }
    const std::vector<std::string> done = RecordTargets(ReadFile(Path(kOutput)));
    site_.ClearRequests();
    ASSERT_EQ(Run(args), 0) << ReadFile(Path("err.txt"));
    EXPECT_EQ(ReadFile(Path(kOutput)), whole);
    // The detail pages asked for are exactly those of the records the file
    // lacked (an attorney listed in two areas has two).
    std::multiset<std::string> missing(records.begin(), records.end());
    for (const std::string& target : done) {
        missing.erase(missing.find(target));
    }
    // Compared as sets: a request the transport sent once more on a fresh
    // connection reaches the stand-in twice without being a second page.
    std::set<std::string> asked;
    for (const std::string& target : Targets()) {
        if (Contains(target, "search2.php")) {
            asked.insert(target);
        }
    }
    EXPECT_EQ(asked, std::set<std::string>(missing.begin(), missing.end()));
    EXPECT_FALSE(std::filesystem::exists(JournalPath())) << "the journal of a finished run stays";
}

// Areas 10-14: 埼玉県, 千葉県, 東京都23区, 東京都23区以外, 神奈川県. The pages
// named by their query: a result list by its area, a detail page by the
// entry's serials, taken from the stand-in's fixed content.
INSTANTIATE_TEST_SUITE_P(
    HardStops, CliResumeTest,
    testing::Values(ResumeCase{"in_a_result_list", {{"&pref=13&expref=43", 0}}},
                    ResumeCase{"between_areas", {{"&area=3&pref=12", 0}}},
                    ResumeCase{"in_the_first_detail_page", {{"search2.php", 0}}},
                    ResumeCase{"in_a_detail_page", {{"", 0, 17}}},
                    ResumeCase{"right_after_a_record", {{"", 12}}},
                    ResumeCase{"several_times", {{"", 5}, {"&pref=13&expref=41", 0}, {"", 22}}},
                    ResumeCase{"power_cut", {{"", 18}}, PowerCut::LostEnd},
                    ResumeCase{"power_cut_keeping_the_length", {{"", 18}}, PowerCut::ZeroedEnd}),
    [](const testing::TestParamInfo<ResumeCase>& info) { return info.param.name; });

// A journal that cannot be trusted, or a run asked for that is not the
// journal's: refused before anything is touched.
TEST_F(ResumeFixture, RefusesWhatItCannotContinueAndTouchesNothing) {
    const struct {
        const char* name;
        std::function<void(const std::string& journal, const std::string& csv)> spoil;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"no journal",
         [](const std::string& journal, const std::string&) { std::filesystem::remove(journal); },
         {},
         msg::kNoUnfinishedRun},
        {"damaged",
         [](const std::string& journal, const std::string&) {
             std::ofstream(journal, std::ios::binary) << "palvenor-journal 1\ncsv =/x\n";
         },
         {},
         msg::kJournalDamaged},
        {"another site", nullptr, {"--site-base", "http://127.0.0.1:1"}, msg::kJournalOtherSite},
        {"other areas", nullptr, {"--areas", "10-13"}, msg::kJournalOtherAreas},
        {"another form", nullptr, {"--format", "utf8"}, msg::kJournalOtherForm},
        {"changed by hand",
         [](const std::string&, const std::string& csv) {
             std::fstream file(csv, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(400);
             file.put('X');
         },
         {},
         msg::kOutputChanged},
        // As long as before, but not the zeros a power cut leaves.
        {"changed by hand at its end",
         [](const std::string&, const std::string& csv) {
             std::fstream file(csv, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(-3, std::ios::end);
             file.put('X');
         },
         {},
         msg::kOutputChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Path("journal"));
        // A run over the last case's file would compare with it and leave it
        // as it was; each case starts a file of its own.
        std::filesystem::remove(test::Utf8Path(Path(kOutput)));
        site_.SetFault({standin::FaultMode::Hang, "&pref=13&expref=41", 1});
        auto child = Start(With({"--site-base", site_.BaseUrl(), "--delay-ms", "0"}, kAreas));
        KillAt(*child, {"&pref=13&expref=41"});
        site_.ClearFaults();
        const std::string journal = JournalPath();
        ASSERT_FALSE(journal.empty());
        if (c.spoil) {
            c.spoil(journal, Path(kOutput));
        }
        const std::string csv = ReadFile(Path(kOutput));
        const std::string kept = ReadFile(journal);
        site_.ClearRequests();
        EXPECT_EQ(Run(With({"--resume", "--output", kOutput}, c.args)), 2);
        EXPECT_TRUE(Contains(ReadFile(Path("err.txt")), c.message)) << ReadFile(Path("err.txt"));
        EXPECT_EQ(ReadFile(Path(kOutput)), csv);
        EXPECT_EQ(ReadFile(journal), kept);
        EXPECT_TRUE(Targets().empty());
    }
}

// A run against a wrong address keeps no record and offers no way on; what
// it may go on with depends on what the wrong site answered. Nothing (no
// server at that port): the corrected address goes on from the start, to
// the bytes of an uninterrupted run. Error pages for the first lists: those
// areas were passed, and would be skipped on the corrected site, so another
// address is refused.
TEST_F(ResumeFixture, AnotherAddressGoesOnOnlyWhileNoListWasAnswered) {
    const std::string whole = WholeRun();
    standin::StandinSite wrong{standin::Options{}};
    ASSERT_TRUE(wrong.Start(0));
    const std::string unanswering = wrong.BaseUrl();
    wrong.Stop();
    const struct {
        const char* name;
        std::function<std::string()> run_against_wrong_site;
        bool goes_on;
    } cases[] = {
        {"nothing answered",
         [&] {
             EXPECT_EQ(Run(With({"--site-base", unanswering, "--delay-ms", "0"}, kAreas)), 3);
             EXPECT_TRUE(Contains(ReadFile(Path("err.txt")), unanswering.substr(7)))
                 << ReadFile(Path("err.txt"));
             return ReadFile(Path("out.txt"));
         },
         true},
        {"error pages for the first lists",
         [&] {
             standin::StandinSite answering{standin::Options{}};
             EXPECT_TRUE(answering.Start(0));
             answering.AddFault({standin::FaultMode::Hang, "&pref=13&expref=43", 1});
             answering.AddFault({.mode = standin::FaultMode::Status, .status = 404});
             auto child =
                 Start(With({"--site-base", answering.BaseUrl(), "--delay-ms", "0"}, kAreas));
             const auto deadline = std::chrono::steady_clock::now() + seconds(30);
             const auto hung = [&answering] {
                 for (const auto& request : answering.Requests()) {
                     if (Contains(request.target, "&pref=13&expref=43")) {
                         return true;
                     }
                 }
                 return false;
             };
             while (!hung() && std::chrono::steady_clock::now() < deadline) {
                 std::this_thread::sleep_for(milliseconds(5));
             }
             EXPECT_TRUE(hung()) << "the run never reached the third area";
             EXPECT_TRUE(child->Signal(SIGINT));
             EXPECT_EQ(child->Wait(seconds(10)), 130);
             answering.Stop();
             return ReadFile(Path("out.txt"));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Path("journal"));
        std::filesystem::remove(Path(kOutput));
        const std::string out = c.run_against_wrong_site();
        EXPECT_FALSE(Contains(out, "--resume")) << "a way on was offered: " << out;
        ASSERT_FALSE(JournalPath().empty());
        const std::string journal = ReadFile(JournalPath());
        const std::string header_only = ReadFile(Path(kOutput));
        site_.ClearRequests();
        const int code = Run(
            {"--resume", "--output", kOutput, "--site-base", site_.BaseUrl(), "--delay-ms", "0"});
        if (c.goes_on) {
            EXPECT_EQ(code, 0) << ReadFile(Path("err.txt"));
            EXPECT_EQ(ReadFile(Path(kOutput)), whole);
            EXPECT_TRUE(JournalPath().empty());
        } else {
            EXPECT_EQ(code, 2);
            EXPECT_TRUE(Contains(ReadFile(Path("err.txt")), msg::kJournalOtherSite))
                << ReadFile(Path("err.txt"));
            EXPECT_EQ(ReadFile(Path(kOutput)), header_only);
            EXPECT_EQ(ReadFile(JournalPath()), journal);
            EXPECT_TRUE(Targets().empty());
        }
    }
}

// A disk that fills part-way: the run stops at the first write that fails,
// keeps its journal at the last whole record and says what to mend; once the
// file may grow again it goes on to the bytes of an uninterrupted run.
TEST_F(ResumeFixture, FailedWriteStopsTheRunThatThenGoesOn) {
    const std::vector<std::string> site = {"--site-base", site_.BaseUrl(), "--delay-ms", "0"};
    const std::string whole = WholeRun();
    // Room for the header and about half the records; every page of the
    // stand-in is smaller, so no page is lost to the limit.
    const auto limit = static_cast<rlim_t>(whole.size() / 2);
    int code = -1;
    site_.ClearRequests();
    {
        const test::FileSizeLimit full(limit);
        code = Run(With(site, kAreas));
    }
    EXPECT_EQ(code, 3);
    const std::string err = ReadFile(Path("err.txt"));
    // The file is too large for the process, not the disk full.
    EXPECT_TRUE(Contains(err, msg::kMakeWritableToGoOn)) << err;
    EXPECT_FALSE(Contains(err, "ページを取得できませんでした")) << err;
    EXPECT_TRUE(Contains(ReadFile(Path("out.txt")), "--resume --output"))
        << ReadFile(Path("out.txt"));
    ASSERT_FALSE(JournalPath().empty());
    // One detail page beyond what fitted, none after.
    const std::vector<std::string> targets = Targets();
    const auto details = std::count_if(targets.begin(), targets.end(),
                                       [](const auto& t) { return Contains(t, "search2.php"); });
    EXPECT_LT(static_cast<size_t>(details), RecordTargets(whole).size() * 2 / 3)
        << "the run went on after the failed write";

    ASSERT_EQ(Run({"--resume", "--output", kOutput, "--delay-ms", "0"}), 0)
        << ReadFile(Path("err.txt"));
    EXPECT_EQ(ReadFile(Path(kOutput)), whole);
    EXPECT_TRUE(JournalPath().empty());
}

// A journal that stands before the header (a run whose header never reached
// the disk) goes on with the header.
TEST_F(ResumeFixture, JournalBeforeTheHeaderGoesOnWithIt) {
    const std::string whole = WholeRun();
    const std::string csv = FullPath(Path(kOutput));
    std::ofstream(csv, std::ios::binary).flush();
    RunCheckpoint start;
    start.area = 10;
    start.hash = RunningHash().value();
    std::filesystem::create_directory(Path("journal"));
    std::ofstream(JournalPathFor(Path("journal/"), csv), std::ios::binary)
        << HeaderText({csv, site_.BaseUrl(), {10, 11, 12, 13, 14}}) + CheckpointLine(start);

    ASSERT_EQ(Run({"--resume", "--output", kOutput, "--delay-ms", "0"}), 0)
        << ReadFile(Path("err.txt"));
    EXPECT_EQ(ReadFile(Path(kOutput)), whole);
}

// Ctrl-C while the site holds a page up, hanging it or dripping it a byte
// at a time: the run ends at once without that page (no record of it, the
// file ending in a whole record), and going on fetches it.
TEST_F(ResumeFixture, CtrlCDoesNotWaitForAPageThatHangsOrDrips) {
    const std::vector<std::string> site = {"--site-base", site_.BaseUrl()};
    const std::string whole = WholeRun();
    const std::vector<std::string> records = RecordTargets(whole);
    ASSERT_GT(records.size(), 17u);
    const struct {
        const char* name;
        standin::FaultMode mode;
        std::string match;
    } cases[] = {
        {"a detail page hangs", standin::FaultMode::Hang, records[17]},
        {"a detail page drips", standin::FaultMode::SlowDrip, records[17]},
        {"a result list hangs", standin::FaultMode::Hang, "&pref=13&expref=43"},
        {"a result list drips", standin::FaultMode::SlowDrip, "&pref=13&expref=43"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a file of its own: a run over the last one's
        // would compare with it and leave it as it was.
        std::filesystem::remove(test::Utf8Path(Path(kOutput)));
        site_.ClearRequests();
        site_.SetFault({.mode = c.mode, .match = c.match, .first_n = 1, .drip_interval_ms = 200});
        auto child = Start(With(With(site, kAreas), {"--delay-ms", "0"}));
        const auto deadline = std::chrono::steady_clock::now() + seconds(30);
        while (!Asked(c.match) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(5));
        }
        ASSERT_TRUE(Asked(c.match)) << "the run never reached the page";
        std::this_thread::sleep_for(milliseconds(600));  // a few bytes have dripped
        ASSERT_TRUE(child->Signal(SIGINT));
        const auto signalled = std::chrono::steady_clock::now();
        EXPECT_EQ(child->Wait(seconds(2)), 130) << ReadFile(Path("err.txt"));
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, seconds(2));
        site_.ClearFaults();

        const std::string stopped = ReadFile(Path(kOutput));
        EXPECT_EQ(whole.rfind(stopped, 0), 0u) << "the stopped file is a prefix of the whole one";
        EXPECT_TRUE(stopped.ends_with("\r\n"));
        for (const std::string& target : RecordTargets(stopped)) {
            EXPECT_NE(target, c.match);
        }
        site_.ClearRequests();
        ASSERT_EQ(Run({"--resume", "--output", kOutput, "--delay-ms", "0"}), 0)
            << ReadFile(Path("err.txt"));
        EXPECT_TRUE(Asked(c.match)) << "going on did not fetch the page the stop cut off";
        EXPECT_EQ(ReadFile(Path(kOutput)), whole);
    }
}

// An Excel book's run killed, refused in another form, stopped with Ctrl-C
// (which leaves the book of the records so far) and gone on with: the book
// holds the texts of an uninterrupted run's UTF-8 file, and neither journal
// nor side file stays. Found each time by the book's path, though a killed
// run has made no book.
TEST_F(ResumeFixture, ExcelBookGoesOnToTheWholeRunsTexts) {
    const std::vector<std::string> run = {"--site-base", site_.BaseUrl(), "--delay-ms",
                                          "0",           "--areas",       "10-14"};
    ASSERT_EQ(Run(With(run, {"--format", "utf8", "--output", "whole.csv"})), 0);
    const std::string book = std::string(kFolder) + "/弁理士一覧.xlsx";

    site_.ClearRequests();
    site_.SetFault({standin::FaultMode::Hang, "&pref=13&expref=41", 1});
    auto killed =
        Start(With(run, {"--format", "xlsx", "--output", std::string(kFolder) + "/弁理士一覧"}));
    KillAt(*killed, {"&pref=13&expref=41"});
    site_.ClearFaults();
    EXPECT_FALSE(std::filesystem::exists(Path(book)));

    EXPECT_EQ(Run({"--resume", "--format", "sjis", "--output", book}), 2);
    EXPECT_TRUE(Contains(ReadFile(Path("err.txt")), msg::kJournalOtherForm))
        << ReadFile(Path("err.txt"));
    EXPECT_FALSE(std::filesystem::exists(Path(book)));

    site_.ClearRequests();
    site_.SetFault({standin::FaultMode::Hang, "&area=3&pref=14", 1});
    auto stopped = Start({"--resume", "--output", book, "--delay-ms", "0"});
    const auto deadline = std::chrono::steady_clock::now() + seconds(30);
    while (!Asked("&area=3&pref=14") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(5));
    }
    ASSERT_TRUE(Asked("&area=3&pref=14")) << "the run never reached the page";
    ASSERT_TRUE(stopped->Signal(SIGINT));
    EXPECT_EQ(stopped->Wait(seconds(10)), 130) << ReadFile(Path("err.txt"));
    site_.ClearFaults();
    EXPECT_TRUE(std::filesystem::exists(Path(book))) << "a stopped run leaves no book";

    ASSERT_EQ(Run({"--resume", "--output", book, "--delay-ms", "0"}), 0)
        << ReadFile(Path("err.txt"));
    const test::BookCheck check = test::CheckBook(Path(book), Path("whole.csv"));
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_TRUE(std::filesystem::is_empty(Path("journal"))) << "the journal or side file stays";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path(kFolder)),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace palvenor::cli
