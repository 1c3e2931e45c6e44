// A site whose pages changed form: the judgement on its own, then whole runs
// against the stand-in serving a redesigned page where the directory's
// pages belong.
#include <algorithm>

#include "core/journal/run_journal.h"
#include "core/run/key_fields.h"
#include "core/site/page_forms.h"
#include "standin_run_fixture.h"

namespace palvenor::test {
namespace {

using standin::FaultMode;

// L: a list, D: a detail page; upper case understood, lower case not.
struct JudgementCase {
    const char* name;
    const char* pages;
    // The page (0-based) after which the run stops; -1: it goes on.
    int stops_after;
};

const JudgementCase kJudgements[] = {
    {"first list not understood", "lDD", 0},
    {"first lists understood, a later one not", "LDlDL", -1},
    {"an ordinary run", "LDDDLDD", -1},
    {"four in a row", "LddddL", -1},
    {"five in a row", "Lddddd", 5},
    {"five in a row across lists", "LDddlddD", 6},
    {"a streak broken", "LddddDdddd", -1},
};

TEST(PageFormsTest, StopsOnTheFirstListsOrFivePagesInARow) {
    for (const JudgementCase& c : kJudgements) {
        SCOPED_TRACE(c.name);
        PageForms forms;
        int stopped = -1;
        const std::string pages = c.pages;
        for (size_t i = 0; i < pages.size() && stopped < 0; ++i) {
            const std::string address = "/" + std::to_string(i);
            const bool understood = std::isupper(static_cast<unsigned char>(pages[i])) != 0;
            if (std::toupper(static_cast<unsigned char>(pages[i])) == 'L') {
                forms.NoteList(understood, address);
            } else {
                forms.NoteDetail(understood, address);
            }
            if (forms.Changed()) {
                stopped = static_cast<int>(i);
                EXPECT_EQ(*forms.Changed(), (Error{ErrorKind::kPageNotUnderstood, address, {}}));
            }
        }
        EXPECT_EQ(stopped, c.stops_after);
    }
}

// The first two fields of record lines as the file holds them.
TEST(KeyFieldsTest, ReadsTheFirstTwoFieldsOfARecordLine) {
    const struct {
        const char* line;
        bool record;
        bool no_number;
        bool no_name;
    } cases[] = {
        {"\"12345\",\"山田 太郎\",\"\",", true, false, false},
        {"\"\",\"山田 太郎\",", true, true, false},
        {"\"12345\",\"\",\"x\",", true, false, true},
        {"\"\",\"\",\"\",", true, true, true},
        {"\"\"\"\",\"\"\"\",", true, false, false},  // a lone quote in each
        {"\"a,b\",\"\",", true, false, true},
        {"\"12345\"", false, false, false},
        {"", false, false, false},
        {"12345,name,", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        KeyFieldsEmpty empty;
        ASSERT_EQ(ReadKeyFields(c.line, empty), c.record);
        if (c.record) {
            EXPECT_EQ(empty.registration_number, c.no_number);
            EXPECT_EQ(empty.name, c.no_name);
        }
    }
}

class PageFormsRunTest : public StandinRunFixture {
protected:
    static int Failed(const RunOutcome& outcome, ErrorKind kind) {
        return static_cast<int>(
            std::count_if(outcome.page_failures.begin(), outcome.page_failures.end(),
                          [kind](const auto& f) { return f.error.kind == kind; }));
    }
};

// Areas 52 and 2 list one entry and nobody; area 12 lists seven.
TEST_F(PageFormsRunTest, RedesignedPagesAreToldAndStopTheRun) {
    const struct {
        const char* name;
        std::vector<int> areas;
        const char* match;  // pages served redesigned
        int first_n;        // 0: every one
        bool stops;
        int not_understood;
        int records;
        int without_number;
    } cases[] = {
        {"every page", {12, 52}, "", 0, true, 1, 0, 0},
        {"every detail page", {12}, "search2", 0, true, 5, 5, 5},
        {"some detail pages", {12}, "search2", 4, false, 4, 7, 4},
        {"an area that lists nobody", {2}, "nothing", 0, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site_.SetFault({.mode = FaultMode::Layout, .match = c.match, .first_n = c.first_n});
        RunConfig config = config_;
        config.areas = c.areas;
        const RunOutcome outcome = Run(config);
        EXPECT_EQ(outcome.layout_changed.has_value(), c.stops);
        EXPECT_FALSE(outcome.stopped);
        EXPECT_EQ(Failed(outcome, ErrorKind::kPageNotUnderstood), c.not_understood);
        EXPECT_EQ(outcome.failed_pages, c.not_understood);
        EXPECT_EQ(outcome.records, c.records);
        EXPECT_EQ(outcome.empty_fields.records, c.records);
        EXPECT_EQ(outcome.empty_fields.registration_numbers, c.without_number);
        EXPECT_EQ(outcome.empty_fields.names, c.without_number);
        site_.ClearFaults();
    }
}

// A detail page not understood at the end of the run leaves the journal at
// the entry before it; going on fetches it again, and the file ends as an
// untroubled run's.
TEST_F(PageFormsRunTest, DetailPageNotUnderstoodIsFetchedAgainOnResume) {
    config_.areas = {12};
    const std::string whole = WholeRun();
    ASSERT_EQ(std::count(whole.begin(), whole.end(), '\n'), 1 + 7);
    const std::string last_page = LastDetailTarget(whole);

    site_.SetFault({.mode = FaultMode::Layout, .match = last_page});
    const RunOutcome first = Run(config_);
    EXPECT_EQ(Failed(first, ErrorKind::kPageNotUnderstood), 1);
    EXPECT_TRUE(first.resumable);
    site_.ClearFaults();

    const RunOutcome resumed = Resume();
    EXPECT_EQ(resumed.failed_pages, 0);
    EXPECT_EQ(ReadFile(config_.output_path), whole);
}

}  // namespace
}  // namespace palvenor::test
