// Listings matched with the previous file's rows one for one: an attorney
// listed in two areas has a row for each listing, and every previous row
// ends matched, removed or unchecked, never lost between them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run/change_report.h"

namespace palvenor {
namespace {

const EntryIdentity kTwice{"100", "1"};
const EntryIdentity kOnce{"200", "2"};

PreviousRecord Row(const EntryIdentity& identity, const std::string& office) {
    PreviousRecord record;
    record.identity = identity;
    Field(record.values, Column::Name) = "山田 太郎";
    Field(record.values, Column::Office) = office;
    Field(record.values, Column::PageUrl) =
        "http://127.0.0.1:1/area/search2.php?&office_serial=" + identity.office_serial +
        "&serial=" + identity.serial;
    return record;
}

const PreviousRecord kTokyoRow = Row(kTwice, "東京 特許事務所");
const PreviousRecord kOsakaRow = Row(kTwice, "大阪 特許事務所");
const PreviousRecord kOtherRow = Row(kOnce, "名古屋 国際特許事務所");

struct MatchCase {
    const char* what;
    std::vector<PreviousRecord> previous;
    ListedEntries listed;
    bool drop_unlisted;
    std::vector<PreviousRecord> unlisted;  // in previous order
    ChangeCounts counts;
    int matched;     // previous rows a listing stands for
    int taken_over;  // the rows an update would take over for the listed records
};

TEST(ChangeReportTest, ListingsMatchPreviousRowsOneForOne) {
    const PreviousRecord new_row = Row(kTwice, "福岡 特許事務所");
    const MatchCase cases[] = {
        {"listed twice before, once in a run of fewer areas",
         {kTokyoRow, kOtherRow, kOsakaRow},
         {{kTokyoRow}, {}},
         false,
         {kOtherRow, kOsakaRow},
         {.unchecked = 2},
         1,
         1},
        {"listed twice before, once in a run of every area",
         {kTokyoRow, kOtherRow, kOsakaRow},
         {{kTokyoRow}, {}},
         true,
         {kOtherRow, kOsakaRow},
         {.removed = 2},
         1,
         1},
        {"listed twice before and now",
         {kTokyoRow, kOtherRow, kOsakaRow},
         {{kTokyoRow, kOtherRow, kOsakaRow}, {}},
         true,
         {},
         {},
         3,
         3},
        {"listed twice now, once before: the second listing is new",
         {kTokyoRow, kOtherRow},
         {{kTokyoRow, kOtherRow, new_row}, {}},
         true,
         {},
         {.added = 1},
         2,
         2},
        {"a failed page with no record stands for one row",
         {kTokyoRow, kOtherRow, kOsakaRow},
         {{kOtherRow}, {kTwice}},
         false,
         {kOsakaRow},
         {.unchecked = 1},
         2,
         1},
        {"a failed page whose record is empty is no change",
         {kTokyoRow, kOsakaRow},
         {{Row(kTwice, "")}, {kTwice}},
         true,
         {kOsakaRow},
         {.removed = 1},
         1,
         1},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<PreviousRecord> unlisted = UnlistedRecords(c.previous, c.listed);
        ASSERT_EQ(unlisted.size(), c.unlisted.size());
        for (size_t i = 0; i < unlisted.size(); ++i) {
            EXPECT_EQ(unlisted[i].values, c.unlisted[i].values) << "unlisted " << i;
        }
        const ChangeList changes = CompareWithPrevious(c.previous, c.listed, c.drop_unlisted);
        EXPECT_EQ(changes.counts, c.counts);
        EXPECT_EQ(static_cast<int>(c.previous.size()),
                  c.matched + changes.counts.removed + changes.counts.unchecked);
        EXPECT_EQ(static_cast<int>(changes.rows.size()),
                  changes.counts.added + changes.counts.changed + changes.counts.removed);
        EXPECT_EQ(PreviousRows(c.previous).TakeFor(c.listed.records), c.taken_over);
    }
}

// Each row serves one listing, in file order, whatever identities stand
// between; an identity without rows, or past its last, has none.
TEST(PreviousRowsTest, EachRowIsTakenOnceInFileOrder) {
    const std::vector<PreviousRecord> previous = {kTokyoRow, kOtherRow, kOsakaRow};
    PreviousRows rows(previous);
    EXPECT_EQ(rows.Take(kTwice), &previous[0].values);
    EXPECT_EQ(rows.Take(kOnce), &previous[1].values);
    EXPECT_EQ(rows.Take(kTwice), &previous[2].values);
    EXPECT_EQ(rows.Take(kTwice), nullptr);
    EXPECT_EQ(rows.Take(kOnce), nullptr);
    EXPECT_EQ(rows.Take(EntryIdentity{"300", "3"}), nullptr);
}

}  // namespace
}  // namespace palvenor
