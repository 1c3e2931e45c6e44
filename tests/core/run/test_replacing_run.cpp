// Runs that replace a file already at their path: last month's list, or a
// file of the user's that is no list of ours. The file stays byte for byte
// as it was until the run has finished; a stop or a failure at the very
// last page leaves it so, says where the records so far wait, and going on
// finishes to the bytes of an uninterrupted run.
#include <fstream>
#include <optional>

#include "core/journal/run_journal.h"
#include "core/run/previous_file.h"
#include "core/system/file_names.h"
#include "file_size_limit.h"
#include "standin_run_fixture.h"

namespace palvenor::test {
namespace {

using standin::FaultMode;
using standin::FaultRule;

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(Utf8Path(path), std::ios::binary) << bytes;
}

// Area 12 lists several entries.
const std::vector<int> kAreas = {12};

class ReplacingRunTest : public StandinRunFixture {
protected:
    void SetUp() override {
        StandinRunFixture::SetUp();
        config_.areas = kAreas;
        whole_ = WholeRun();
        last_page_ = LastDetailTarget(whole_);
    }

    std::string Staged() const { return StagingPathFor(config_.output_path); }
    std::string Report() const { return NameBeside(config_.output_path, "_変更"); }
    std::string Journal() const {
        return JournalPathFor(config_.journal_folder, FullPath(config_.output_path));
    }

    // Last month's list: this month's without its last record, so that the
    // finished run is told from the list it replaces.
    void PlacePreviousList(bool update) {
        previous_ = whole_.substr(0, whole_.rfind("\r\n", whole_.size() - 3) + 2);
        WriteFile(config_.output_path, previous_);
        Result<PreviousFile> file = ReadPreviousFile(config_.output_path, config_.site_base);
        ASSERT_TRUE(file) << DescribeError(file.error());
        config_.previous = PreviousRun{*std::move(file), update, true, kAreas};
        config_.replaces_existing = true;
    }

    std::string whole_;
    std::string last_page_;
    std::string previous_;
};

struct LastPageCase {
    const char* name;
    bool previous_list;  // else a file of the user's that is no list of ours
    bool update;
    FaultMode fault;        // on the last detail page
    bool stop_while_asked;  // the user's stop while that page is asked for
};

void PrintTo(const LastPageCase& c, std::ostream* os) {
    *os << c.name;
}

class LastPageTest : public ReplacingRunTest, public ::testing::WithParamInterface<LastPageCase> {};

TEST_P(LastPageTest, ReplacesNothingAndGoesOnToTheWholeFile) {
    const LastPageCase c = GetParam();
    if (c.previous_list) {
        PlacePreviousList(c.update);
    } else {
        previous_ = "\"登録番号\",\"弁理士名\",\"メモ\"\r\n\"1\",\"山田\",\"先月の分\"\r\n";
        WriteFile(config_.output_path, previous_);
        config_.replaces_existing = true;
    }
    if (c.fault != FaultMode::Status) {
        site_.SetFault({.mode = c.fault, .match = last_page_});
    }
    RecordingHost host;
    if (c.stop_while_asked) {
        host.stop_when = [this] { return Asked(last_page_); };
    }
    const RunOutcome cut = Execute(config_, host);

    EXPECT_EQ(ReadFile(config_.output_path), previous_) << "the file was replaced unfinished";
    EXPECT_FALSE(cut.changes) << "counts of a comparison that was not made";
    EXPECT_FALSE(std::filesystem::exists(Utf8Path(Report())));
    EXPECT_FALSE(cut.kept_beside);
    ASSERT_TRUE(cut.pending_replacement);
    EXPECT_EQ(cut.pending_replacement->waiting_path, Staged());
    EXPECT_EQ(cut.pending_replacement->previous_records,
              c.previous_list
                  ? std::optional<int>(
                        ReadPreviousFile(config_.output_path, config_.site_base)->records.size())
                  : std::nullopt);
    EXPECT_TRUE(cut.resumable);
    EXPECT_EQ(cut.stopped, c.stop_while_asked);
    EXPECT_TRUE(std::filesystem::exists(Utf8Path(Journal())));

    site_.ClearFaults();
    site_.ClearRequests();
    const RunOutcome resumed = Resume();
    EXPECT_TRUE(Asked(last_page_)) << "going on did not fetch the page left unanswered";
    EXPECT_EQ(resumed.failed_pages, 0);
    EXPECT_FALSE(resumed.pending_replacement);
    EXPECT_EQ(ReadFile(config_.output_path), whole_);
    EXPECT_FALSE(std::filesystem::exists(Utf8Path(Staged())));
    EXPECT_FALSE(std::filesystem::exists(Utf8Path(Journal())));
    if (c.previous_list) {
        ASSERT_TRUE(resumed.changes);
        EXPECT_EQ(resumed.changes->counts.added, 1);
        EXPECT_EQ(resumed.changes->report_path, Report());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LastPageTest,
    ::testing::Values(
        LastPageCase{"stop_while_the_last_page_hangs", true, false, FaultMode::Hang, true},
        LastPageCase{"update_stopped_at_its_last_page", true, true, FaultMode::Hang, true},
        LastPageCase{"last_page_unanswered", true, false, FaultMode::ResetMidBody, false},
        LastPageCase{"a_file_of_the_users_stopped", false, false, FaultMode::Hang, true},
        LastPageCase{"a_file_of_the_users_unanswered", false, false, FaultMode::ResetMidBody,
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

// The disk fills as an update writes its last record, one it takes over
// without a page: the area is not done, the list stays, no report is
// written for the update that was not applied, and going on once there is
// room finishes it.
TEST_F(ReplacingRunTest, FailedWriteAtTheLastRecordReplacesNothing) {
    // Last month's list lacks the first record: its page is the only one
    // fetched, and every later record is taken over.
    const size_t first = whole_.find("\r\n") + 2;
    previous_ = whole_.substr(0, first) + whole_.substr(whole_.find("\r\n", first) + 2);
    WriteFile(config_.output_path, previous_);
    Result<PreviousFile> file = ReadPreviousFile(config_.output_path, config_.site_base);
    ASSERT_TRUE(file);
    config_.previous = PreviousRun{*std::move(file), true, true, kAreas};
    config_.replaces_existing = true;

    std::optional<FileSizeLimit> full;
    RecordingHost host;
    host.stop_after = [&](const RecordingHost::Event& e) {
        if (e.kind == "count" && e.entries_done == e.entries_announced - 1) {
            // Room for what is written, not for one more record.
            full.emplace(std::filesystem::file_size(Utf8Path(Staged())) + 8);
        }
        return false;
    };
    const RunOutcome cut = Execute(config_, host);
    full.reset();

    EXPECT_GT(cut.failed_writes, 0);
    EXPECT_EQ(ReadFile(config_.output_path), previous_);
    EXPECT_FALSE(cut.changes);
    EXPECT_FALSE(std::filesystem::exists(Utf8Path(Report())));
    EXPECT_FALSE(cut.kept_beside);
    ASSERT_TRUE(cut.pending_replacement);
    EXPECT_EQ(cut.pending_replacement->waiting_path, Staged());
    EXPECT_TRUE(cut.resumable);

    const RunOutcome resumed = Resume();
    EXPECT_EQ(resumed.failed_writes, 0);
    EXPECT_EQ(ReadFile(config_.output_path), whole_);
    EXPECT_FALSE(std::filesystem::exists(Utf8Path(Staged())));
    ASSERT_TRUE(resumed.changes);
    EXPECT_EQ(resumed.changes->counts.added, 1);
    EXPECT_EQ(resumed.changes->report_path, Report());
}

// A stop that comes once the last record is written ends as a finished run:
// nothing is left to go on with, and the list is replaced.
TEST_F(ReplacingRunTest, StopAfterTheLastRecordFinishes) {
    PlacePreviousList(false);
    RecordingHost host;
    host.stop_after = [this](const RecordingHost::Event& e) {
        return e.kind == "count" && e.entries_done == e.entries_announced;
    };
    const RunOutcome outcome = Execute(config_, host);
    EXPECT_TRUE(host.stopped);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_FALSE(outcome.resumable);
    EXPECT_FALSE(outcome.pending_replacement);
    EXPECT_EQ(ReadFile(config_.output_path), whole_);
    ASSERT_TRUE(outcome.changes);
    EXPECT_EQ(outcome.changes->counts.added, 1);
}

// A report that cannot be written does not hold the update back: the list
// is replaced, and the outcome says why the report is missing.
TEST_F(ReplacingRunTest, ReportThatCannotBeWrittenStillReplacesTheList) {
    PlacePreviousList(true);
    std::filesystem::create_directory(Utf8Path(Report()));
    const RunOutcome outcome = Run(config_);
    EXPECT_EQ(ReadFile(config_.output_path), whole_);
    EXPECT_EQ(outcome.failed_writes, 0);
    EXPECT_FALSE(outcome.kept_beside);
    EXPECT_FALSE(outcome.pending_replacement);
    ASSERT_TRUE(outcome.changes);
    EXPECT_EQ(outcome.changes->counts.added, 1);
    EXPECT_TRUE(outcome.changes->report_path.empty());
    EXPECT_TRUE(outcome.changes->report_error);
}

}  // namespace
}  // namespace palvenor::test
