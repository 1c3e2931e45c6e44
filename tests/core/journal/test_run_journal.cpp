// The run journal's edges: when it stays and when it goes, the names it is
// found under, and which journals a later run clears away. Runs go against
// the stand-in site; the output is a Japanese name in a folder with a space.
#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include "core/journal/run_journal.h"
#include "core/system/file_names.h"
#include "core/system/file_system.h"
#include "standin_run_fixture.h"

namespace palvenor::test {
namespace {

using standin::FaultMode;
using standin::FaultRule;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Area 12 lists several entries; area 2 lists nobody.
const std::vector<int> kAreas = {2, 12};

class RunJournalTest : public StandinRunFixture {
protected:
    void SetUp() override {
        StandinRunFixture::SetUp();
        config_.areas = kAreas;
    }
    std::string Journal() const {
        return JournalPathFor(config_.journal_folder, FullPath(config_.output_path));
    }
};

// A host whose stop comes from another thread, as the window's Cancel and
// the command line's Ctrl-C do.
class ThreadStopHost : public RecordingHost {
public:
    bool StopRequested() override { return raised; }
    std::atomic<bool> raised{false};
};

// A stop while a page hangs or drips, or while the run pauses after a page,
// ends the run within a second. A page the stop cut off leaves no record and
// no failure, the journal stays before it, and going on fetches it and
// writes the bytes of an uninterrupted run.
TEST_F(RunJournalTest, StopDoesNotWaitForAPageOrThePause) {
    const std::string whole = WholeRun();
    const std::string list = standin::ResultListTarget(12);
    const std::string detail =
        standin::DetailTarget(standin::DirectoryFor(standin::Scale::Small).Entry(12, 1));
    const struct {
        const char* name;
        std::optional<FaultRule> fault;
        std::string held;  // the page in work when the stop comes
        milliseconds delay;
        bool cut_off;  // the stop came before that page was whole
    } cases[] = {
        {"a result list hangs", FaultRule{.mode = FaultMode::Hang, .match = list}, list,
         milliseconds(0), true},
        {"a detail page hangs", FaultRule{.mode = FaultMode::Hang, .match = detail}, detail,
         milliseconds(0), true},
        {"a detail page drips",
         FaultRule{.mode = FaultMode::SlowDrip, .match = detail, .drip_interval_ms = 200}, detail,
         milliseconds(0), true},
        {"the pause after a page", std::nullopt, standin::ResultListTarget(2), milliseconds(600000),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site_.ClearRequests();
        if (c.fault) {
            site_.SetFault(*c.fault);
        }
        RunConfig config = config_;
        config.delay = c.delay;
        ThreadStopHost host;
        Clock::time_point raised_at;
        std::thread stopper([&] {
            const auto give_up = Clock::now() + std::chrono::seconds(20);
            while (!Asked(c.held) && Clock::now() < give_up) {
                std::this_thread::sleep_for(milliseconds(5));
            }
            std::this_thread::sleep_for(milliseconds(600));
            raised_at = Clock::now();
            host.raised = true;
        });
        const RunOutcome outcome = Execute(config, host);
        const auto ended = Clock::now();
        stopper.join();
        site_.ClearFaults();
        EXPECT_LT(ended - raised_at, std::chrono::seconds(1));
        EXPECT_TRUE(outcome.stopped)
            << outcome.records << " records, site lost " << outcome.site_lost.has_value()
            << ", failed writes " << outcome.failed_writes;
        EXPECT_EQ(outcome.failed_pages, 0);
        EXPECT_TRUE(outcome.resumable);
        const std::string stopped = ReadFile(config.output_path);
        EXPECT_EQ(whole.rfind(stopped, 0), 0u) << "the stopped file is a prefix of the whole one";
        EXPECT_EQ(stopped.find(detail) != std::string::npos, !c.cut_off && c.held == detail);

        site_.ClearRequests();
        const RunOutcome resumed = Resume();
        EXPECT_EQ(resumed.failed_pages, 0);
        EXPECT_EQ(ReadFile(config_.output_path), whole);
        if (c.cut_off) {
            EXPECT_TRUE(Asked(c.held)) << "going on did not fetch the page the stop cut off";
        }
    }
}

// A page of the last area that got no answer is fetched when the run goes
// on: the run is not whole, so its journal stays.
TEST_F(RunJournalTest, UnansweredPageInTheLastAreaKeepsTheJournal) {
    const std::string whole = WholeRun();
    const std::string last_page = LastDetailTarget(whole);
    site_.SetFault({.mode = FaultMode::ResetMidBody, .match = last_page});
    const RunOutcome cut = Run(config_);
    EXPECT_EQ(cut.failed_pages, 1);
    EXPECT_TRUE(cut.resumable);
    ASSERT_TRUE(std::filesystem::exists(Utf8Path(Journal()))) << "nothing is left to go on with";

    site_.ClearFaults();
    site_.ClearRequests();
    const RunOutcome resumed = Resume();
    EXPECT_EQ(resumed.failed_pages, 0);
    EXPECT_TRUE(Asked(last_page));
    EXPECT_EQ(ReadFile(config_.output_path), whole);
    EXPECT_FALSE(std::filesystem::exists(Utf8Path(Journal())));
}

// A journal that could not be kept up during the run that finished the file
// must not offer to go on with a finished file.
TEST_F(RunJournalTest, WholeRunRemovesAJournalItCouldNotWrite) {
    const std::string whole = WholeRun();
    RecordingHost stopping;
    stopping.stop_after = [](const RecordingHost::Event& e) {
        return e.kind == "count" && e.current_area == 12 && e.entries_done == 1;
    };
    ASSERT_TRUE(Execute(config_, stopping).resumable);
    // The fresh journal is written beside the old one first; a folder in its
    // place makes the new journal fail while the old one stays.
    std::filesystem::create_directory(Journal() + ".new");

    const RunOutcome resumed = Resume();
    EXPECT_FALSE(resumed.resumable);
    EXPECT_EQ(ReadFile(config_.output_path), whole);
    EXPECT_FALSE(std::filesystem::exists(Utf8Path(Journal()))) << "a finished file offers to go on";
    const Result<ResumePoint> again =
        FindUnfinishedRun(config_.journal_folder, config_.output_path);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind, ErrorKind::kNoUnfinishedRun);
}

// An Excel book's stopped run leaves the book of its records so far, and is
// found by the book's path (as the window's resume question looks for it)
// even once that book is deleted: its journal measures the side file. Going
// on makes the whole book and takes journal and side file away.
TEST_F(RunJournalTest, ExcelBookRunIsFoundByTheBooksPath) {
    config_.form = FileForm::kXlsx;
    config_.output_path = dir_ + "/取得 結果/弁理士一覧.xlsx";
    const std::string side_file =
        SideFilePathFor(config_.journal_folder, FullPath(config_.output_path));
    RecordingHost stopping;
    stopping.stop_after = [](const RecordingHost::Event& e) {
        return e.kind == "count" && e.current_area == 12 && e.entries_done == 1;
    };
    ASSERT_TRUE(Execute(config_, stopping).resumable);
    EXPECT_TRUE(std::filesystem::exists(Utf8Path(config_.output_path)));
    std::filesystem::remove(Utf8Path(config_.output_path));

    const std::vector<std::string> outputs =
        ResumableOutputs(config_.journal_folder, config_.site_base, config_.areas);
    EXPECT_TRUE(IsResumableOutput(outputs, config_.output_path));
    EXPECT_FALSE(IsResumableOutput(outputs, dir_ + "/取得 結果/弁理士一覧.csv"));
    const Result<ResumePoint> point =
        FindUnfinishedRun(config_.journal_folder, config_.output_path);
    ASSERT_TRUE(point) << static_cast<int>(point.error().kind);
    EXPECT_EQ(point->header.form, FileForm::kXlsx);
    EXPECT_EQ(CheckSameRun(*point, std::nullopt, std::nullopt, FileForm::kUtf8Csv).error().kind,
              ErrorKind::kJournalOtherForm);

    const RunOutcome resumed = Resume();
    EXPECT_FALSE(resumed.resumable);
    EXPECT_EQ(resumed.failed_writes, 0);
    EXPECT_TRUE(std::filesystem::exists(Utf8Path(config_.output_path)));
    EXPECT_FALSE(std::filesystem::exists(Utf8Path(Journal())));
    EXPECT_FALSE(std::filesystem::exists(Utf8Path(side_file)));
}

// Journals are found under the path as the system compares names: two
// spellings of one file on Windows, two files elsewhere.
TEST(JournalNameTest, FoldsCaseWhereTheSystemDoes) {
    const struct {
        const char* a;
        const char* b;
    } cases[] = {
        {"C:\\Users\\利用者\\弁理士一覧.csv", "c:\\users\\利用者\\弁理士一覧.CSV"},
        {"C:\\Data\\ÄRZTE\\弁理士一覧.csv", "C:\\Data\\ärzte\\弁理士一覧.csv"},
        {"C:\\Ｄａｔａ\\list.csv", "C:\\ｄａｔａ\\LIST.csv"},
    };
#ifdef _WIN32
    const bool folded = true;
#else
    const bool folded = false;
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(JournalPathFor("J/", c.a) == JournalPathFor("J/", c.b), folded);
        // Different names stay different journals everywhere.
        EXPECT_NE(JournalPathFor("J/", c.a), JournalPathFor("J/", std::string(c.a) + "x"));
    }
}

// A journal named after the path as spelled (as older versions name them on
// Windows) is still found, and the run that goes on with it leaves none.
TEST_F(RunJournalTest, JournalUnderThePathAsSpelledStillGoesOn) {
    const std::vector<std::string> names =
        JournalPathsFor(config_.journal_folder, FullPath(config_.output_path));
    if (names.size() < 2) {
        GTEST_SKIP() << "file names are compared as spelled here: the journal has one name";
    }
    const std::string whole = WholeRun();
    RecordingHost stopping;
    stopping.stop_after = [](const RecordingHost::Event& e) {
        return e.kind == "count" && e.current_area == 12 && e.entries_done == 2;
    };
    ASSERT_TRUE(Execute(config_, stopping).resumable);
    std::filesystem::rename(names.front(), names.back());

    EXPECT_EQ(Resume().records, std::count(whole.begin(), whole.end(), '\n') - 1);
    EXPECT_EQ(ReadFile(config_.output_path), whole);
    for (const std::string& name : names) {
        EXPECT_FALSE(std::filesystem::exists(name)) << name;
    }
}

// A journal goes with its CSV, but a CSV whose folder is not there may be on
// a drive that is away for now. An Excel book's journal goes with its side
// file, in the journal's own folder, whether or not the book is there yet;
// a side file goes without its journal.
TEST(OrphanJournalTest, GoOnlyWhenTheirRecordsAreGone) {
    const std::string dir = MakeTempDir();
    const std::string journals = dir + "/journal/";
    std::filesystem::create_directories(journals);
    std::filesystem::create_directory(Utf8Path(dir + "/取得 結果"));
    const struct {
        const char* name;
        std::string csv;
        FileForm form;
        bool create_csv;
        bool create_side_file;
        bool write_journal;
        bool stays;
    } cases[] = {
        {"file there", dir + "/取得 結果/弁理士一覧.csv", FileForm::kShiftJisCsv, true, false, true,
         true},
        {"file gone", dir + "/取得 結果/削除済み.csv", FileForm::kShiftJisCsv, false, false, true,
         false},
        {"folder away", dir + "/外付けドライブ/弁理士一覧.csv", FileForm::kShiftJisCsv, false,
         false, true, true},
        {"UTF-8 file gone", dir + "/取得 結果/削除済み UTF-8.csv", FileForm::kUtf8Csv, false, false,
         true, false},
        {"book not made, side file there", dir + "/取得 結果/弁理士一覧.xlsx", FileForm::kXlsx,
         false, true, true, true},
        {"book's folder away, side file there", dir + "/外付けドライブ/弁理士一覧.xlsx",
         FileForm::kXlsx, false, true, true, true},
        {"book there, side file gone", dir + "/取得 結果/作成済み.xlsx", FileForm::kXlsx, true,
         false, true, false},
        {"side file without its journal", dir + "/取得 結果/記録のみ.xlsx", FileForm::kXlsx, false,
         true, false, false},
    };
    // A Shift-JIS journal is judged by its header alone, as one cut before
    // its first checkpoint; another form's needs the header read whole.
    const std::string point = CheckpointLine({});
    for (const auto& c : cases) {
        if (c.create_csv) {
            std::FILE* file = OpenStream(c.csv, "wb");
            ASSERT_NE(file, nullptr) << c.name;
            std::fclose(file);
        }
        if (c.create_side_file) {
            std::ofstream(Utf8Path(SideFilePathFor(journals, c.csv)), std::ios::binary)
                << "\xEF\xBB\xBF";
        }
        if (c.write_journal) {
            std::ofstream(Utf8Path(JournalPathFor(journals, c.csv)), std::ios::binary)
                << HeaderText({c.csv, "http://127.0.0.1:1", {12}, c.form}) +
                       (c.form == FileForm::kShiftJisCsv ? "" : point);
        }
    }
    RemoveOrphanJournals(journals);
    for (const auto& c : cases) {
        EXPECT_EQ(std::filesystem::exists(Utf8Path(JournalPathFor(journals, c.csv))),
                  c.stays && c.write_journal)
            << c.name;
        EXPECT_EQ(std::filesystem::exists(Utf8Path(SideFilePathFor(journals, c.csv))),
                  c.stays && c.create_side_file)
            << c.name;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace palvenor::test
