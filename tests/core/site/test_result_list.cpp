// Result lists: the announced count, the entry lines and the walk over them.
#include "core/download/download.h"
#include "core/run/area_walk.h"
#include "core/site/site.h"
#include "engine_fixture.h"

namespace palvenor::test {
namespace {

const char kAreaQuery[] = "&area=1&pref=1";
const char kListTarget[] = "/area/search1.php?&search=2&display_flag=1&area=1&pref=1";
const char kMarker[] = "<form name=\"p\" action=\"search1_p.php\" method=\"post\">";

std::string Entry(const std::string& office, const std::string& serial) {
    return "<input type=\"hidden\" name=\"office_serial\" value=\"" + office +
           "\"><input type=\"hidden\" name=\"serial\" value=\"" + serial + "\">";
}

std::string DetailTarget(const std::string& office, const std::string& serial) {
    return "/area/search2.php?" + DetailQuery(office, serial);
}

class ResultListTest : public EngineFixture {
protected:
    // Serves the list and a detail page for every serial pair 1..9, then scans.
    void Scan(const std::vector<std::string>& list_lines) {
        server_.Serve(kListTarget, Page(list_lines));
        for (int i = 1; i <= 9; ++i) {
            const std::string n = std::to_string(i);
            server_.Serve(DetailTarget("o" + n, "s" + n),
                          "<td class=a>登録番号</td>\nx\n" + n + "\n");
        }
        ScanResultList(Context(), kAreaQuery);
        Output();
    }
    int AnnouncedCount() const { return run_->counters.entries_announced; }
    int Counts() const {
        int n = 0;
        for (const auto& e : host_.events) {
            n += e.kind == "count";
        }
        return n;
    }
    // The detail pages asked for, in order.
    std::vector<std::string> Details() {
        std::vector<std::string> details;
        for (const std::string& r : server_.Requests()) {
            if (r.rfind("/area/search2.php", 0) == 0) {
                details.push_back(r);
            }
        }
        return details;
    }
};

// A list without its marker, or whose count is not a number, is not in the
// form the scan knows: a failed page of its own kind. A marker and no count
// is an area without entries.
struct CountCase {
    const char* name;
    std::vector<std::string> lines;
    int entries_announced;
    bool understood = true;
};

const CountCase kCountCases[] = {
    {"Plain", {"<p class=\"hit\"><b>3</b>件</p>", kMarker}, 3},
    {"WordsBeforeCount", {"<p>該当 <b>3</b>件</p>", kMarker}, -1, false},
    {"DigitsBrokenBySpaces", {"<p>1 2 件</p>", kMarker}, 12},
    {"CutAtFirstMark", {"<p>2件中 1件</p>", kMarker}, 2},
    {"FullWidthDigits", {"<p>１２件</p>", kMarker}, -1, false},
    {"ThousandsSeparator", {"<p>1,234件</p>", kMarker}, -1, false},
    {"MarkFirst", {"<p>件</p>", kMarker}, -1, false},
    {"NoMark", {"<p>3</p>", kMarker}, 0},
    {"FirstMarkerCounts", {"<p>2件</p>", kMarker, "<p>7件</p>", kMarker}, 2},
    {"FormWithoutPagerIsNoMarker",
     {"<p>2件</p>", "<form action=\"x.php\">", "<p>4件</p>", kMarker},
     4},
    {"MarkerOnFirstLine", {kMarker, "<p>2件</p>"}, 0},
    {"SingleLinePage", {"<p>2件</p>"}, 0, false},
    {"NoMarker", {"<p>2件</p>", "<p></p>"}, 0, false},
};

class CountCases : public ResultListTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountCases, AnnouncedCount) {
    Scan(GetParam().lines);
    EXPECT_EQ(AnnouncedCount(), GetParam().entries_announced);
    if (AnnouncedCount() <= 0) {
        EXPECT_EQ(Counts(), 0);
        EXPECT_TRUE(Details().empty());
    }
    const RunOutcome& outcome = run_->outcome;
    ASSERT_EQ(outcome.failed_pages, GetParam().understood ? 0 : 1);
    if (!GetParam().understood) {
        EXPECT_EQ(outcome.page_failures[0].error.kind, ErrorKind::kPageNotUnderstood);
        EXPECT_EQ(outcome.page_failures[0].address,
                  ResultListAddress(config_.site_base, kAreaQuery));
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, CountCases, ::testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultListTest, ListAddressThenEveryDetailInOrder) {
    Scan({Entry("o2", "s2"), "<p>3件</p>", kMarker, Entry("o1", "s1"), "<td>name</td>",
          Entry("o3", "s3")});
    const std::vector<std::string> requests = server_.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0], kListTarget);
    // Entries above the marker line count too.
    EXPECT_EQ(Details(),
              (std::vector<std::string>{DetailTarget("o2", "s2"), DetailTarget("o1", "s1"),
                                        DetailTarget("o3", "s3")}));
    EXPECT_EQ(run_->counters.entries_done, 3);
    EXPECT_EQ(run_->outcome.records, 3);
}

// A small list is read from the bytes just written (the other tests); one too
// large to keep a copy of is read back from the page file, to the same walk.
TEST_F(ResultListTest, LargeListIsReadBackFromThePageFile) {
    std::vector<std::string> lines = {"<p>2件</p>", kMarker, Entry("o1", "s1")};
    lines.insert(lines.end(), 3000, "<td>" + std::string(100, 'x') + "</td>");
    lines.push_back(Entry("o2", "s2"));
    ASSERT_GT(Page(lines).size(), kPageCopyLimit);
    Scan(lines);
    EXPECT_EQ(Details(),
              (std::vector<std::string>{DetailTarget("o1", "s1"), DetailTarget("o2", "s2")}));
    EXPECT_EQ(run_->outcome.failed_pages, 0);
}

TEST_F(ResultListTest, OnlyAnnouncedNumberOfEntries) {
    Scan({"<p>3件</p>", kMarker, Entry("o1", "s1"), Entry("o2", "s2"), Entry("o3", "s3"),
          Entry("o4", "s4"), Entry("o5", "s5")});
    EXPECT_EQ(Details().size(), 3u);
    EXPECT_EQ(Counts(), 3);
}

TEST_F(ResultListTest, FewerEntriesThanAnnounced) {
    Scan({"<p>100000件</p>", kMarker, Entry("o1", "s1"), Entry("o2", "s2")});
    EXPECT_EQ(Details().size(), 2u);
    EXPECT_EQ(run_->counters.entries_done, 2);
    EXPECT_EQ(AnnouncedCount(), 100000);
}

TEST_F(ResultListTest, EntriesWithoutBothValuesAreCountedNotFetched) {
    Scan({"<p>4件</p>", kMarker,
          "<input name=\"office_serial\" value=\"o1\">",               // one value only
          Entry("", "s2"),                                             // empty office serial
          "<input value=\"o3\" name=\"office_serial\" value=\"s3\">",  // marker after the first
                                                                       // value
          "<input name=\"office_serial\" value=\"o4\" value=\"s4>"});  // no closing quote
    EXPECT_EQ(Details(), (std::vector<std::string>{DetailTarget("o3", "s3")}));
    EXPECT_EQ(Counts(), 4);
    EXPECT_EQ(run_->counters.entries_done, 4);
}

TEST_F(ResultListTest, CounterShownAfterEachEntry) {
    Scan({"<p>2件</p>", kMarker, Entry("o1", "s1"), Entry("o2", "s2")});
    // The area's own counters only: the run sets the others.
    const std::vector<RecordingHost::Event> shown = {{"count", 0, 0, 2, 1}, {"count", 0, 0, 2, 2}};
    EXPECT_EQ(host_.events, shown);
}

TEST_F(ResultListTest, StopEndsWalkAfterEntryInWork) {
    host_.stop_after = [](const RecordingHost::Event& e) { return e.kind == "count"; };
    Scan({"<p>3件</p>", kMarker, Entry("o1", "s1"), Entry("o2", "s2"), Entry("o3", "s3")});
    EXPECT_EQ(Details().size(), 1u);
    EXPECT_EQ(Counts(), 1);
    EXPECT_EQ(run_->outcome.records, 1);
}

TEST_F(ResultListTest, UnreachableListYieldsNothing) {
    config_.site_base = "http://127.0.0.1:1";
    ScanResultList(Context(), kAreaQuery);
    EXPECT_EQ(AnnouncedCount(), 0);
    EXPECT_EQ(run_->outcome.failed_pages, 1);
    EXPECT_TRUE(host_.events.empty());
}

}  // namespace
}  // namespace palvenor::test
