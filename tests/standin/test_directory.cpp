// The directory behind the pages: its size and shape, and the serials that
// lead from a list entry to its detail page.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "standin/directory.h"
#include "standin/pages.h"

namespace palvenor::standin {
namespace {

constexpr int kTokyoOther = 13, kKanagawa = 14, kOsakaCity = 28;

std::vector<int> AreaSizes(const Directory& directory) {
    std::vector<int> sizes;
    for (int area = 0; area < kAreaCount; ++area) {
        sizes.push_back(directory.AreaSize(area));
    }
    return sizes;
}

TEST(Directory, FullScaleIsShapedLikeTheRealDirectory) {
    const auto start = std::chrono::steady_clock::now();
    // Built here, not taken from DirectoryFor, so that the time measured is that of a whole build.
    const Directory full(Scale::Full);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

    EXPECT_GE(full.AttorneyCount(), 11000);
    EXPECT_LE(full.AttorneyCount(), 12000);
    std::vector<int> sizes = AreaSizes(full);
    EXPECT_GT(sizes[kTokyoWards], 5000);
    std::vector<int> sorted = sizes;
    // Sorting through reverse iterators puts the largest first. It works on a copy because sizes
    // must stay indexed by area for the lookups below.
    std::sort(sorted.rbegin(), sorted.rend());
    EXPECT_EQ(sizes[kTokyoWards], sorted[0]);
    // At or above the fourth largest size means among the top four, ties included.
    EXPECT_GE(sizes[kOsakaCity], sorted[3]);
    EXPECT_GE(sizes[kKanagawa], sorted[3]);
    EXPECT_GE(std::count_if(sizes.begin(), sizes.end(), [](int n) { return n < 30; }), 5);
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 0), 0);
}

TEST(Directory, SmallScaleKeepsARunShort) {
    const Directory& small = DirectoryFor(Scale::Small);
    const std::vector<int> sizes = AreaSizes(small);
    // Counts one list per area and one detail page per listing, so an attorney listed twice counts
    // as two requests.
    const int requests = kAreaCount + small.ListedTotal();
    EXPECT_GE(requests, 150);
    EXPECT_LE(requests, 250);
    EXPECT_LE(*std::max_element(sizes.begin(), sizes.end()), 8);
    EXPECT_GE(std::count(sizes.begin(), sizes.end(), 0), 2);
}

// A few attorneys are listed in a second area, as on the real site; every
// one is listed at least once.
TEST(Directory, EveryAttorneyIsListedOnceOrTwice) {
    for (Scale scale : {Scale::Small, Scale::Full}) {
        const Directory& directory = DirectoryFor(scale);
        std::map<std::string, int> listed;
        for (int area = 0; area < kAreaCount; ++area) {
            for (const Attorney& a : directory.AreaEntries(area)) {
                ++listed[a.office_serial + "/" + a.serial];
            }
        }
        EXPECT_EQ(static_cast<int>(listed.size()), directory.AttorneyCount());
        const auto twice = std::count_if(listed.begin(), listed.end(),
                                         [](const auto& entry) { return entry.second == 2; });
        EXPECT_GE(twice, 1);
        // One in a hundred at most; the added one leaves room where the division gives little or
        // nothing, as 99 / 100 is 0.
        EXPECT_LE(twice, directory.AttorneyCount() / 100 + 1);
        // This also rules out a third listing: it would add two to the total but not be counted in
        // twice, and the sums would differ.
        EXPECT_EQ(directory.ListedTotal(), directory.AttorneyCount() + twice);
    }
}

// Takes each attorney by number, looks it up again by its two serials and compares the two detail
// pages, which shows any difference that reaches a page. The set of registration numbers ends up
// as large as the directory only if no number repeats.
TEST(Directory, SerialsLeadBackToTheirAttorney) {
    const Directory& full = DirectoryFor(Scale::Full);
    std::set<std::string> registration_numbers;
    for (int number = 0; number < full.AttorneyCount(); ++number) {
        const Attorney a = full.ByNumber(number);
        const auto found = full.Find(a.office_serial, a.serial);
        // ASSERT stops at the first miss, which also keeps *found below from being read when it is
        // empty.
        ASSERT_TRUE(found.has_value()) << DetailTarget(a);
        ASSERT_EQ(DetailPage(*found), DetailPage(a));
        registration_numbers.insert(a.registration_number);
    }
    EXPECT_EQ(static_cast<int>(registration_numbers.size()), full.AttorneyCount());
}

TEST(Directory, UnknownSerialsFindNothing) {
    const Directory& small = DirectoryFor(Scale::Small);
    const Attorney first = small.ByNumber(0);
    const Attorney other_office = small.ByNumber(small.AttorneyCount() - 1);
    // Taken from the full directory at a number the small one does not reach.
    const Attorney beyond = DirectoryFor(Scale::Full).ByNumber(small.AttorneyCount() + 5);
    // From a serial of 12345 the malformed cases would be 2345, 02345 and 1234x.
    const struct {
        const char* what;
        std::string office_serial, serial;
    } kCases[] = {
        {"another office's serial", other_office.office_serial, first.serial},
        {"a number beyond the directory", beyond.office_serial, beyond.serial},
        {"four digits", first.office_serial, first.serial.substr(1)},
        {"leading zero", first.office_serial, "0" + first.serial.substr(1)},
        {"not a number", first.office_serial, first.serial.substr(0, 4) + "x"},
        {"empty", "", ""},
    };
    // If both came from the same office, the first case would be a valid pair and prove nothing.
    ASSERT_NE(first.office_serial, other_office.office_serial);
    for (const auto& c : kCases) {
        EXPECT_FALSE(small.Find(c.office_serial, c.serial).has_value()) << c.what;
    }
}

// Nothing may depend on when or how often the directory is built.
TEST(Directory, IsTheSameEachTimeItIsBuilt) {
    const Directory again(Scale::Small);
    const Directory& small = DirectoryFor(Scale::Small);
    ASSERT_EQ(again.AttorneyCount(), small.AttorneyCount());
    for (int area = 0; area < kAreaCount; ++area) {
        // Checked first so that i is a valid index in both directories below.
        ASSERT_EQ(again.AreaSize(area), small.AreaSize(area));
        for (int i = 0; i < small.AreaSize(area); ++i) {
            EXPECT_EQ(DetailPage(again.Entry(area, i)), DetailPage(small.Entry(area, i)));
        }
    }
}

// The two Tokyo areas share area=3 and pref=13 and are told apart by expref alone; the other two
// targets carry no expref.
TEST(Directory, ListTargetsCarryTheAreaCodes) {
    EXPECT_EQ(ResultListTarget(kTokyoWards),
              "/area/search1.php?&search=2&display_flag=1&area=3&pref=13&expref=43");
    EXPECT_EQ(ResultListTarget(kTokyoOther),
              "/area/search1.php?&search=2&display_flag=1&area=3&pref=13&expref=41");
    EXPECT_EQ(ResultListTarget(0), "/area/search1.php?&search=2&display_flag=1&area=1&pref=1");
    EXPECT_EQ(ResultListTarget(52), "/area/search1.php?&search=2&display_flag=1&area=10&pref=99");
}

}  // namespace
}  // namespace palvenor::standin
