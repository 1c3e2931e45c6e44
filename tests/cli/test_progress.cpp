// The progress display: its texts, its estimate, and how often it writes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "captured_stream.h"
#include "cli/cli_texts.h"
#include "cli/progress_display.h"
#include "cli/progress_format.h"
#include "core/config/areas.h"

namespace palvenor::cli {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Checks the progress display from its pure helpers up to the stream it writes. The counter text,
// duration text, time estimate and width functions are called directly with fixed inputs. The
// display itself is built by a fixture that gives it an in-memory stream and a clock that moves
// only when a test adds to it, so redraw limits are tested without sleeping. Tests start the
// display, step to an area, then show counts, and finally search the captured text for control
// codes, line breaks and area names.
TEST(ProgressTextTest, CounterReadsAsInTheWindow) {
    EXPECT_EQ(CounterText(3, 25), "3/25 件 取得中");
    EXPECT_EQ(CounterText(1, -1), "1/-1 件 取得中");
}

struct DurationCase {
    long long sec;
    std::string text;
};

// The lower unit is cut off, not rounded up: 3725 s is 1 h 2 min 5 s and reads 1時間02分. Hours do
// not roll over into days, so 90000 s gives 25 hours, and a negative duration reads as zero.
TEST(ProgressTextTest, DurationsRoundToTheTwoLargestUnits) {
    const DurationCase cases[] = {
        {0, "0秒"},          {59, "59秒"},        {60, "1分00秒"},       {3599, "59分59秒"},
        {3600, "1時間00分"}, {3725, "1時間02分"}, {90000, "25時間00分"}, {-5, "0秒"}};
    for (const DurationCase& c : cases) {
        EXPECT_EQ(FormatDuration(seconds(c.sec)), c.text) << c.sec;
    }
}

// An empty left_sec means that no estimate may be given, which differs from an estimate of 0
// seconds.
struct EstimateCase {
    const char* what;
    ProgressState state;
    seconds elapsed;
    std::optional<long long> left_sec;
};

// The share done is (position - 1 + done / announced) / areas, and the time left is elapsed * (1 -
// share) / share. For the third of four areas with 2 of 8 entries done, the share is 2.25 / 4 =
// 0.5625, so 18 s elapsed leaves 14 s. A share of zero gives no estimate, since it would divide by
// zero. An announced count of -1 adds nothing for the current area, and 9 done of 3 counts as one
// full area.
TEST(ProgressEstimateTest, ScalesTheElapsedTimeByTheShareLeft) {
    auto state = [](int total, int position, bool counted, int hits, int done) {
        ProgressState s;
        s.area_count = total;
        s.area_position = position;
        // The index stays 0 in all rows, so the expected times follow from the position in the run
        // and not from which area is being read.
        s.area_index = 0;
        s.counted = counted;
        s.entries_announced = hits;
        s.entries_done = done;
        return s;
    };
    const EstimateCase cases[] = {
        {"before the first area", state(4, 0, false, 0, 0), seconds(5), std::nullopt},
        {"first area, no entry yet", state(4, 1, false, 0, 0), seconds(5), std::nullopt},
        {"half of the first of two", state(2, 1, true, 10, 5), seconds(10), 30},
        {"third of four begun", state(4, 3, false, 0, 0), seconds(20), 20},
        {"third of four, a quarter in", state(4, 3, true, 8, 2), seconds(18), 14},
        {"count not a number", state(2, 2, true, -1, 4), seconds(30), 30},
        {"more done than announced", state(2, 1, true, 3, 9), seconds(12), 12},
        {"last entry of the last area", state(3, 3, true, 4, 4), seconds(60), 0},
    };
    for (const EstimateCase& c : cases) {
        const auto left = EstimateRemaining(c.elapsed, c.state);
        // This has to be an ASSERT: the next check dereferences left_sec, which is undefined when
        // only the result holds a value.
        ASSERT_EQ(left.has_value(), c.left_sec.has_value()) << c.what;
        if (left) {
            EXPECT_EQ(left->count(), *c.left_sec) << c.what;
        }
    }
}

// Width is counted in terminal columns, not bytes: four wide characters and two digits make 4 * 2
// + 2 = 10. The last character takes four bytes in UTF-8 and still counts as two columns.
TEST(ProgressWidthTest, CountsWideCharactersTwice) {
    EXPECT_EQ(DisplayWidth("abc"), 3);
    EXPECT_EQ(DisplayWidth("東京都23区"), 10);
    EXPECT_EQ(DisplayWidth("ｱｲｳ"), 3);  // half-width katakana
    EXPECT_EQ(DisplayWidth("𠮷"), 2);
}

// A wide character that would only half fit is dropped whole, so the result may be narrower than
// asked: 東京 fills 4 of 5 columns because the third character would need a sixth.
TEST(ProgressWidthTest, CutsBetweenCharactersOnly) {
    EXPECT_EQ(FitToWidth("東京都", 5), "東京");
    EXPECT_EQ(FitToWidth("ab東", 3), "ab");
    EXPECT_EQ(FitToWidth("ab東", 4), "ab東");
    EXPECT_EQ(FitToWidth("abc", 0), "");
}

// A display that writes into memory, on a clock the test moves.
class DisplayFixture : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no display is handed a null
    // stream.
    void SetUp() override { ASSERT_NE(out_.get(), nullptr); }

    // The clock callback captures this and reads now_ at the time of the call, so a later change
    // to now_ reaches a display already built. The display must therefore not outlive the fixture;
    // the tests keep it as a local variable.
    ProgressDisplay Make(ProgressMode mode, int columns = 200) {
        return ProgressDisplay(mode, out_.get(), columns, [this] { return now_; });
    }
    std::string Written() { return out_.Text(); }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    }

    test::CapturedStream out_;
    ProgressDisplay::Clock::time_point now_{};
};

// The loop covers one second in 100 steps of 10 ms, so drawing on each call would give over 100
// redraws. The upper bound allows one draw for the area step and eleven for the counts. Each
// redraw returns to the line start and erases to its end, hence equal numbers of both codes and no
// line break.
TEST_F(DisplayFixture, LiveLineRedrawsAtMostTenTimesASecond) {
    ProgressDisplay display = Make(ProgressMode::kLive);
    display.Start(5);
    display.StepArea(12);
    for (int i = 1; i <= 100; ++i) {
        now_ += milliseconds(10);
        display.ShowCount(i, 100);
    }
    const std::string written = Written();
    const int draws = Count(written, "\r");
    EXPECT_GE(draws, 2);
    EXPECT_LE(draws, 1 + 11);
    EXPECT_EQ(Count(written, "\x1b[K"), draws);
    EXPECT_EQ(Count(written, "\n"), 0);
    // The bracketed number counts the areas stepped through so far, while 12 is an index into
    // AreaNames; the two are independent.
    EXPECT_NE(written.find(std::string("[1/5] ") + AreaNames[12]), std::string::npos);
}

// With 16 columns the text may take 15 at most, leaving the last column free. The loop measures
// what stands between a carriage return and the next erase code, so the final clear counts as an
// empty line.
TEST_F(DisplayFixture, LiveLineFitsTheTerminalAndIsClearedAtTheEnd) {
    ProgressDisplay display = Make(ProgressMode::kLive, 16);
    display.Start(2);
    display.StepArea(13);
    now_ += seconds(1);
    display.ShowCount(3, 25);
    display.Clear();
    const std::string written = Written();
    size_t start = 0;
    while ((start = written.find('\r', start)) != std::string::npos) {
        const size_t end = written.find("\x1b[K", start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(DisplayWidth(written.substr(start + 1, end - start - 1)), 15);
        start = end;
    }
    EXPECT_EQ(written.substr(written.size() - 4), "\r\x1b[K");
}

// Calls come every 300 ms. After the counter at 0.3 s the next may appear from 1.3 s on, and the
// first call past that is at 1.5 s, then 2.7 s. Two area lines and three counters make the five
// line breaks.
TEST_F(DisplayFixture, PlainLinesShowEveryAreaAndACounterAtMostOnceASecond) {
    ProgressDisplay display = Make(ProgressMode::kPlain);
    display.Start(2);
    display.StepArea(0);
    for (int i = 1; i <= 10; ++i) {
        now_ += milliseconds(300);
        display.ShowCount(i, 10);
    }
    display.StepArea(52);
    const std::string written = Written();
    EXPECT_EQ(Count(written, "\r"), 0);
    EXPECT_EQ(Count(written, "件 取得中"), 3);  // at 0.3 s, 1.5 s and 2.7 s
    EXPECT_NE(written.find(std::string("[1/2] ") + AreaNames[0]), std::string::npos);
    EXPECT_NE(written.find(std::string("[2/2] ") + AreaNames[52]), std::string::npos);
    EXPECT_EQ(Count(written, "\n"), 5);
}

TEST_F(DisplayFixture, StopNoticeShowsOnce) {
    ProgressDisplay display = Make(ProgressMode::kPlain);
    display.Start(1);
    display.StepArea(3);
    display.Stopping();
    display.Stopping();
    EXPECT_EQ(Count(Written(), text::kStopping), 1);
}

TEST_F(DisplayFixture, QuietWritesNothing) {
    ProgressDisplay display = Make(ProgressMode::kQuiet);
    display.Start(1);
    display.StepArea(3);
    display.ShowCount(1, 1);
    display.Stopping();
    display.Clear();
    EXPECT_EQ(Written(), "");
}

}  // namespace
}  // namespace palvenor::cli
