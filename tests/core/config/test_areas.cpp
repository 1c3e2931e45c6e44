// The area table and the query each area asks the site with.
#include <gtest/gtest.h>

#include <set>

#include "core/config/areas.h"
#include "core/site/site.h"

namespace palvenor {
namespace {

struct QueryCase {
    int index;
    const char* query;
};

// Areas 12 and 13 both ask for pref=13; only expref, 43 against 41, tells their queries apart.
TEST(AreaQuery, Examples) {
    const QueryCase cases[] = {
        {0, "&area=1&pref=1"},
        {12, "&area=3&pref=13&expref=43"},
        {13, "&area=3&pref=13&expref=41"},
        {23, "&area=4&pref=23&expref=10"},
        {31, "&area=5&pref=27&expref=46"},
        {51, "&area=8&pref=47"},
        {52, "&area=10&pref=99"},
    };
    for (const QueryCase& c : cases) {
        EXPECT_EQ(BuildAreaQuery(c.index), c.query) << c.index;
    }
}

TEST(AreaQuery, EveryAreaHasItsForm) {
    // Indexes whose query must carry expref; every other index must have none.
    const std::set<int> divided = {12, 13, 23, 24, 28, 29, 30, 31};
    for (int i = 0; i < kAreaCount; ++i) {
        const std::string query = BuildAreaQuery(i);
        // rfind from position 0 can match only at the very start, so this is a prefix test.
        ASSERT_EQ(query.rfind("&area=", 0), 0u) << i;
        const size_t pref = query.find("&pref=");
        ASSERT_NE(pref, std::string::npos) << i;
        EXPECT_EQ(query.find("&expref=") != std::string::npos, divided.count(i) == 1) << i;
        EXPECT_LT(query.find("&area="), pref);
    }
}

TEST(AreaQuery, PrefecturesFollowTheirCodes) {
    // Every prefecture 1..47 appears, in ascending order along the list.
    int last = 0;
    std::set<int> seen;
    // Stops before the last area, 52, whose pref=99 is no prefecture and would make the set one
    // too large.
    for (int i = 0; i < kAreaCount - 1; ++i) {
        const std::string query = BuildAreaQuery(i);
        // In "&area=3&pref=13&expref=43" the key is found at 7, the number starts at 13, and stoi
        // stops at the next "&".
        const int pref = std::stoi(query.substr(query.find("&pref=") + 6));
        // Equal neighbours are allowed because divided prefectures repeat.
        EXPECT_GE(pref, last) << i;
        last = pref;
        seen.insert(pref);
    }
    EXPECT_EQ(seen.size(), 47u);
}

TEST(AreaQuery, IndexOutsideTheListGivesEmptyQuery) {
    EXPECT_EQ(BuildAreaQuery(-1), "");
    EXPECT_EQ(BuildAreaQuery(kAreaCount), "");
}

// Names match whole: "東京" begins two names yet gives -1.
TEST(AreaNames, FoundByName) {
    EXPECT_EQ(FindAreaByName("北海道"), 0);
    EXPECT_EQ(FindAreaByName("東京都23区"), 12);
    EXPECT_EQ(FindAreaByName("東京都23区以外"), 13);
    EXPECT_EQ(FindAreaByName("海外"), 52);
    EXPECT_EQ(FindAreaByName("東京"), -1);
}

}  // namespace
}  // namespace palvenor
