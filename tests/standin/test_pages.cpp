// The pages of both scales, read by the engine's own scanners, give back
// exactly the directory's values, each in its column.
#include <gtest/gtest.h>

#include "core/site/record.h"
#include "core/site/result_list.h"
#include "core/text/utf8_cell.h"
#include "read_as_run.h"
#include "standin/standin_site.h"

namespace palvenor::standin {
namespace {

using test::ReadDetail;
using test::ReadList;

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

// A value as the run keeps it, up to what it does to widths and spaces:
// full-width forms narrowed, ASCII spaces gone. Which value lands in which
// column is the point here; the detail-page tests hold the rest.
std::string Squeezed(std::string utf8) {
    utf8 = NormalizeWidth(utf8);
    std::erase(utf8, ' ');
    return utf8;
}

// The directory's values in the columns the run puts them in, squeezed; the
// postcode stays with the address.
Record Expected(const Attorney& a) {
    Record record;
    const auto put = [&record](Column column, const std::string& utf8) {
        Field(record, column) = Squeezed(utf8);
    };
    put(Column::RegistrationNumber, a.registration_number);
    put(Column::Name, a.name);
    // The run drops ") " from a reading: the end of a former name and the
    // space after it.
    Field(record, Column::NameReading) = Squeezed(RemoveAll(a.reading, ") "));
    put(Column::Office, a.office);
    put(Column::Address, a.address);
    put(Column::Phone, a.phone);
    put(Column::Fax, a.fax);
    put(Column::WorkForm, a.work_form);
    put(Column::Specialities, a.specialities);
    put(Column::FieldsHandled, Joined(a.fields));
    put(Column::RegistrationDate, a.registration_date);
    put(Column::RegistrationPeriod, a.period);
    put(Column::QualificationGround, a.qualification_ground);
    put(Column::OtherQualifications, a.other_qualifications);
    Field(record, Column::PageUrl) = DetailTarget(a);
    return record;
}

// The record the run makes of the attorney's page, squeezed the same way.
Record Read(const Attorney& a) {
    Record record = ReadDetail(DetailPage(a), DetailTarget(a));
    std::string& address = Field(record, Column::Address);
    address = Field(record, Column::Postcode) + address;
    Field(record, Column::Postcode).clear();
    for (std::string& value : record) {
        if (&value != &Field(record, Column::PageUrl)) {
            value = Squeezed(value);
        }
    }
    return record;
}

// A scale at a month: later months bring newcomers, new offices and new
// telephone numbers and street addresses, which must read as well.
struct Month {
    Scale scale;
    int revision;
};

void PrintTo(const Month& month, std::ostream* out) {
    *out << (month.scale == Scale::Small ? "small" : "full") << " month " << month.revision;
}

class PagesOfScale : public ::testing::TestWithParam<Month> {
protected:
    const Directory& directory() const {
        return DirectoryFor(GetParam().scale, GetParam().revision);
    }
};

TEST_P(PagesOfScale, ListsAnnounceAndCarryEveryEntryOfTheArea) {
    for (int area = 0; area < kAreaCount; ++area) {
        SCOPED_TRACE(AreaNames[area]);
        const std::vector<Attorney> entries = directory().AreaEntries(area);
        const test::ListRead list =
            ReadList(ResultListPage(AreaNames[area], entries.size(), entries));
        EXPECT_EQ(list.entries_announced, static_cast<int>(entries.size()));
        std::vector<ListEntry> expected;
        for (const Attorney& a : entries) {
            expected.push_back({a.office_serial, a.serial});
        }
        EXPECT_EQ(list.entries, expected);
    }
}

TEST_P(PagesOfScale, DetailPagesCarryEveryValueAtItsPlace) {
    for (int number = 0; number < directory().AttorneyCount(); ++number) {
        if (!directory().Registered(number)) {
            continue;
        }
        const Attorney a = directory().ByNumber(number);
        ASSERT_EQ(Read(a), Expected(a)) << DetailTarget(a);
    }
}

// A value holding a line break or a tag character would shift or hide the
// lines that the reader counts on.
TEST_P(PagesOfScale, ValuesStayOnTheirLine) {
    auto fits = [](const std::string& v) { return v.find_first_of("<>\r\n") == std::string::npos; };
    for (int number = 0; number < directory().AttorneyCount(); ++number) {
        if (!directory().Registered(number)) {
            continue;
        }
        const Attorney a = directory().ByNumber(number);
        for (const std::string* value :
             {&a.name, &a.reading, &a.office, &a.address, &a.phone, &a.fax, &a.work_form,
              &a.specialities, &a.registration_number, &a.registration_date, &a.period,
              &a.qualification_ground, &a.other_qualifications}) {
            ASSERT_TRUE(fits(*value)) << *value << " of " << DetailTarget(a);
        }
        for (const std::string& field : a.fields) {
            ASSERT_TRUE(fits(field)) << field << " of " << DetailTarget(a);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scales, PagesOfScale,
    ::testing::Values(Month{Scale::Small, 0}, Month{Scale::Full, 0}, Month{Scale::Small, 3},
                      Month{Scale::Full, 3}),
    [](const auto& info) {
        return std::string(info.param.scale == Scale::Small ? "Small" : "Full") +
               (info.param.revision == 0 ? "" : "Month" + std::to_string(info.param.revision));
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
