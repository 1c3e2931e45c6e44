// The pages of both scales read back, by the program's line rules, into
// exactly the directory's values.
#include <gtest/gtest.h>

#include "page_rules.h"
#include "standin/standin_site.h"

namespace palvenor::standin {
namespace {

using test::ScanDetail;
using test::ScanList;

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

std::map<std::string, std::string> Expected(const Attorney& a) {
    return {
        {"■name", a.name},
        {"■reading", a.reading},
        {"■office", a.office},
        {"事務所所在地", a.address},
        {"電話番号", a.phone},
        {"FAX番号", a.fax},
        {"当該事務所における弁理士の就業形態", a.work_form},
        {"専門分野", a.specialities},
        {"fields", Joined(a.fields)},
        {"登録番号", a.registration_number},
        {"登録年月日", a.registration_date},
        {"通算登録期間", a.period},
        {"資格取得事由", a.qualification_ground},
        {"その他資格", a.other_qualifications},
    };
}

class PagesOfScale : public ::testing::TestWithParam<Scale> {
protected:
    const Directory& directory() const { return DirectoryFor(GetParam()); }
};

TEST_P(PagesOfScale, ListsAnnounceAndCarryEveryEntryOfTheArea) {
    for (int area = 0; area < kAreaCount; ++area) {
        SCOPED_TRACE(AreaNames[area]);
        const std::vector<Attorney> entries = directory().AreaEntries(area);
        const auto scan = ScanList(ResultListPage(AreaNames[area], entries.size(), entries));
        ASSERT_TRUE(scan.found_marker);
        EXPECT_EQ(scan.count_text, std::to_string(entries.size()));
        ASSERT_EQ(scan.entries.size(), entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(scan.entries[i].first, entries[i].office_serial);
            EXPECT_EQ(scan.entries[i].second, entries[i].serial);
        }
    }
}

TEST_P(PagesOfScale, DetailPagesCarryEveryValueOnceAtItsPlace) {
    for (int number = 0; number < directory().AttorneyCount(); ++number) {
        const Attorney a = directory().ByNumber(number);
        ASSERT_EQ(ScanDetail(DetailPage(a)), Expected(a)) << DetailTarget(a);
    }
}

// A value holding a line break or a tag character would shift or hide the
// lines that the reader counts on.
TEST_P(PagesOfScale, ValuesStayOnTheirLine) {
    auto fits = [](const std::string& v) { return v.find_first_of("<>\r\n") == std::string::npos; };
    for (int number = 0; number < directory().AttorneyCount(); ++number) {
        const Attorney a = directory().ByNumber(number);
        for (const auto& [label, value] : Expected(a)) {
            ASSERT_TRUE(fits(value)) << label << " of " << DetailTarget(a);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, PagesOfScale, ::testing::Values(Scale::Small, Scale::Full),
                         [](const auto& info) {
                             return info.param == Scale::Small ? "Small" : "Full";
                         });

// The awkward values that the program must survive occur on both scales,
// and the common shapes of real values dominate the full one.
struct Shape {
    const char* what;
    bool (*has)(const Attorney&);
    double min_share_full;  // share of attorneys at full scale
    double max_share_full;
    bool in_small;  // occurs at least once at small scale
};

bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

const Shape kShapes[] = {
    {"name outside the BMP", [](const Attorney& a) { return Contains(a.name, "\xF0\xA0\xAE\xB7"); },
     0.0001, 0.01, true},
    {"comma in office", [](const Attorney& a) { return Contains(a.office, ","); }, 0.0001, 0.05,
     true},
    {"double quote", [](const Attorney& a) { return Contains(a.specialities, "\""); }, 0.0001, 0.01,
     true},
    {"full-width space in name", [](const Attorney& a) { return Contains(a.name, "　"); }, 1, 1,
     true},
    {"reading with \") \"", [](const Attorney& a) { return Contains(a.reading, ") "); }, 0.01, 0.1,
     false},
    {"postcode and full-width space",
     [](const Attorney& a) {
         return a.address.starts_with("〒") && a.address.substr(11, 3) == "　";
     },
     0.7, 0.95, true},
    {"postcode and ASCII space",
     [](const Attorney& a) { return a.address.starts_with("〒") && a.address[11] == ' '; }, 0.03,
     0.2, false},
    {"address without postcode", [](const Attorney& a) { return !Contains(a.address, "〒"); }, 0.01,
     0.1, true},
    {"full-width phone", [](const Attorney& a) { return Contains(a.phone, "－"); }, 0.95, 1, true},
    {"no fax", [](const Attorney& a) { return a.fax.empty(); }, 0.05, 0.3, false},
    {"no specialities", [](const Attorney& a) { return a.specialities.empty(); }, 0.05, 0.3, false},
    {"era date",
     [](const Attorney& a) {
         const std::string& d = a.registration_date;
         return d.starts_with("昭和") || d.starts_with("平成") || d.starts_with("令和");
     },
     0.1, 0.5, false},
    {"ASCII space in office", [](const Attorney& a) { return Contains(a.office, " "); }, 0.05, 0.4,
     false},
};

TEST(DirectoryContent, HasTheShapesOfRealValues) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.what);
        const Directory& full = DirectoryFor(Scale::Full);
        int hits = 0;
        for (int number = 0; number < full.AttorneyCount(); ++number) {
            hits += shape.has(full.ByNumber(number)) ? 1 : 0;
        }
        const double share = static_cast<double>(hits) / full.AttorneyCount();
        EXPECT_GE(share, shape.min_share_full);
        EXPECT_LE(share, shape.max_share_full);
        if (shape.in_small) {
            const Directory& small = DirectoryFor(Scale::Small);
            bool found = false;
            for (int number = 0; number < small.AttorneyCount() && !found; ++number) {
                found = shape.has(small.ByNumber(number));
            }
            EXPECT_TRUE(found);
        }
    }
}

}  // namespace
}  // namespace palvenor::standin
