// Later months of the stand-in directory: revision 0 serves what the site
// has always served, and each later revision differs from the one before by
// exactly the changes it lists, every one of them visible in the pages.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "core/site/record.h"
#include "read_as_run.h"
#include "site_digest.h"
#include "standin/change_lines.h"
#include "standin/standin_site.h"

namespace palvenor::standin {
namespace {

using test::ReadDetail;
using test::ReadList;

// Where pages come from: the directory's answers, or an in-process site.
class Source {
public:
    // Sources are deleted through a pointer to this base, which needs the destructor to be
    // virtual.
    virtual ~Source() = default;
    virtual Reply Get(const std::string& target) = 0;
};

// Answers in process, without a server or a connection. It keeps only a reference, so the
// directory must outlive it.
class DirectorySource : public Source {
public:
    explicit DirectorySource(const Directory& directory) : directory_(directory) {}
    Reply Get(const std::string& target) override {
        return NormalReply(directory_, ParseTarget(target));
    }

private:
    const Directory& directory_;
};

// Starts a site of its own and asks it over HTTP, so the same checks cover the server as well. The
// client is declared after the site and is therefore destroyed first, while the site still exists.
class SiteSource : public Source {
public:
    explicit SiteSource(Options options) : site_(std::move(options)) {
        // A constructor cannot use the fatal ASSERT macros, because they return from the function.
        EXPECT_TRUE(site_.Start());
        client_ = std::make_unique<httplib::Client>(site_.BaseUrl());
        client_->set_connection_timeout(5);
        client_->set_read_timeout(10);
    }
    Reply Get(const std::string& target) override {
        const auto res = client_->Get(target);
        // 0 is no HTTP status, so a lost answer fails the checks for 200 in Walk and RecordOf.
        return res ? Reply{res->status, res->body} : Reply{0, "no answer"};
    }

private:
    StandinSite site_;
    std::unique_ptr<httplib::Client> client_;
};

std::unique_ptr<Source> SourceOf(Scale scale, int revision, bool through_site) {
    if (!through_site) {
        return std::make_unique<DirectorySource>(DirectoryFor(scale, revision));
    }
    Options options;
    options.scale = scale;
    options.revision = revision;
    options.record_requests = false;
    return std::make_unique<SiteSource>(options);
}

// Fills in only the two serials, which is enough as long as DetailTarget builds the address from
// nothing else.
std::string Target(const std::string& office_serial, const std::string& serial) {
    Attorney a;
    a.office_serial = office_serial;
    a.serial = serial;
    return DetailTarget(a);
}

// Every list of a revision and the detail page of every entry on them.
struct Served {
    std::array<test::ListRead, kAreaCount> lists;
    std::map<std::string, Reply> details;  // by detail target
    Reply unknown;                         // what an address nobody has answers
};

// Fetches the lists first and follows their entries to the detail pages, as links would be
// followed. Failures are recorded without stopping the walk, so one bad list does not hide the
// others.
Served Walk(Source& source) {
    Served served;
    for (int area = 0; area < kAreaCount; ++area) {
        const Reply list = source.Get(ResultListTarget(area));
        EXPECT_EQ(list.status, 200) << AreaNames[area];
        served.lists[area] = ReadList(list.body);
        EXPECT_EQ(served.lists[area].entries_announced,
                  static_cast<int>(served.lists[area].entries.size()))
            << AreaNames[area];
        for (const ListEntry& entry : served.lists[area].entries) {
            const std::string target = Target(entry.office_serial, entry.serial);
            // An attorney can stand on the lists of several areas; the page is fetched once and
            // shared by all of them.
            if (!served.details.contains(target)) {
                served.details[target] = source.Get(target);
            }
        }
    }
    served.unknown = source.Get(Target("00000", "00000"));
    return served;
}

// Takes the entry off the list; false when it is not on it.
bool TakeOut(std::vector<ListEntry>& list, const ListEntry& entry) {
    // Takes off only the first match and keeps the order of the rest, so an entry listed twice or
    // out of place still shows when the remaining lists are compared.
    const auto found = std::find(list.begin(), list.end(), entry);
    if (found == list.end()) {
        return false;
    }
    list.erase(found);
    return true;
}

// Returns an empty record after noting the failure, so the caller can go on to the next check.
Record RecordOf(const Served& served, const std::string& target) {
    const auto found = served.details.find(target);
    if (found == served.details.end() || found->second.status != 200) {
        ADD_FAILURE() << "no page at " << target;
        return {};
    }
    return ReadDetail(found->second.body, target);
}

bool SameReply(const Reply& a, const Reply& b) {
    return a.status == b.status && a.body == b.body;
}

// The columns that belong to a person, which a move to another office keeps.
constexpr Column kPersonColumns[] = {
    Column::RegistrationNumber, Column::Name,
    Column::NameReading,        Column::Specialities,
    Column::FieldsHandled,      Column::RegistrationDate,
    Column::RegistrationPeriod, Column::QualificationGround,
};

// Checks that `after` is `before` with the changes made, and nothing else;
// `now` answers addresses that are on no list of `after`.
void ExpectExactlyTheChanges(const Served& before, const Served& after, Source& now,
                             const std::vector<DirectoryChange>& changes) {
    // Works by cancelling out: each change strikes its entry from a copy of the old or the new
    // list, and what remains must be equal. If A, B becomes A, C through one removal and one
    // addition, both copies end as A.
    std::array<std::vector<ListEntry>, kAreaCount> kept_before, kept_after;
    for (int area = 0; area < kAreaCount; ++area) {
        kept_before[area] = before.lists[area].entries;
        kept_after[area] = after.lists[area].entries;
    }
    // Removed pages need no place here, since the comparison at the end runs over the pages of the
    // new month.
    std::set<std::string> differing;  // detail pages that may differ from before
    for (const DirectoryChange& change : changes) {
        SCOPED_TRACE(ChangeLine(change));
        // The area indexes the arrays below, so a bad one has to end the function.
        ASSERT_TRUE(change.area >= 0 && change.area < kAreaCount);
        // A change speaks of one area. An attorney on several lists has a change for each, and
        // each strikes the entry from its own list.
        const ListEntry old_entry{change.office_serial, change.serial};
        const std::string old_target = Target(change.office_serial, change.serial);
        switch (change.kind) {
            case ChangeKind::Added:
                EXPECT_TRUE(TakeOut(kept_after[change.area], old_entry));
                // A newcomer must not take over an address that was already in use the month
                // before.
                EXPECT_FALSE(before.details.contains(old_target));
                EXPECT_EQ(Field(RecordOf(after, old_target), Column::RegistrationNumber),
                          change.registration_number);
                differing.insert(old_target);
                break;
            case ChangeKind::Removed:
                EXPECT_TRUE(TakeOut(kept_before[change.area], old_entry));
                EXPECT_EQ(Field(RecordOf(before, old_target), Column::RegistrationNumber),
                          change.registration_number);
                EXPECT_FALSE(after.details.contains(old_target));
                // Walk fetched only listed addresses, so this one is asked for now. It must answer
                // exactly as an address that nobody has.
                EXPECT_TRUE(SameReply(now.Get(old_target), after.unknown));
                break;
            case ChangeKind::Moved: {
                const std::string new_target = Target(change.new_office_serial, change.new_serial);
                EXPECT_NE(change.new_office_serial, change.office_serial);
                EXPECT_TRUE(TakeOut(kept_before[change.area], old_entry));
                // A move stays within the area: the old entry leaves the same list that the new
                // one joins.
                EXPECT_TRUE(TakeOut(kept_after[change.area],
                                    {change.new_office_serial, change.new_serial}));
                EXPECT_FALSE(after.details.contains(old_target));
                EXPECT_TRUE(SameReply(now.Get(old_target), after.unknown));
                const Record was = RecordOf(before, old_target);
                const Record is = RecordOf(after, new_target);
                EXPECT_EQ(Field(is, Column::RegistrationNumber), change.registration_number);
                // The office's own columns may differ after a move, so only the person's are
                // compared.
                for (Column column : kPersonColumns) {
                    EXPECT_EQ(Field(is, column), Field(was, column))
                        << ColumnNames[ColumnIndex(column)];
                }
                differing.insert(new_target);
                break;
            }
            // Both serials stay the same, so no entry is struck and the lists themselves must not
            // differ. Exactly the named column may have a new value, which also means that a page
            // can have only one changed column in a month.
            case ChangeKind::Changed: {
                const Record was = RecordOf(before, old_target);
                const Record is = RecordOf(after, old_target);
                for (int column = 0; column < kColumnCount; ++column) {
                    if (ColumnNames[column] == change.column) {
                        EXPECT_NE(is[column], was[column]) << ColumnNames[column];
                    } else {
                        EXPECT_EQ(is[column], was[column]) << ColumnNames[column];
                    }
                }
                differing.insert(old_target);
                break;
            }
        }
    }
    for (int area = 0; area < kAreaCount; ++area) {
        // Vectors compare in order, so entries that no change mentions must also keep their
        // sequence.
        EXPECT_EQ(kept_after[area], kept_before[area]) << "the rest of " << AreaNames[area];
    }
    // Every page without a listed change must be the same byte for byte, including parts that
    // ReadDetail does not turn into columns. A page that vanished without a change is caught
    // above, because its entry is left over in the old list.
    for (const auto& [target, reply] : after.details) {
        if (differing.contains(target)) {
            continue;
        }
        const auto was = before.details.find(target);
        // Fatal, because the iterator is dereferenced on the next line.
        ASSERT_NE(was, before.details.end()) << target;
        EXPECT_TRUE(SameReply(reply, was->second)) << target;
    }
    EXPECT_TRUE(SameReply(after.unknown, before.unknown));
}

// Revision 0 is what the site served before it had revisions; many tests
// compare a run against it. The digests were taken of those pages.
TEST(Revisions, RevisionZeroServesTheFirstMonthByteForByte) {
    const struct {
        Scale scale;
        const char* digest;
    } kCases[] = {
        {Scale::Small, "140b827a0efe7fa0d14bf5d3e7cc9880b7db0d046f5c08ad6baade7e6c06338a"},
        {Scale::Full, "87963ac495cbe5b0eb19381c6f93d079c7bc4062bff0608247fe492d101b8a55"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(test::SiteDigest(DirectoryFor(c.scale, 0)), c.digest);
        // A directory built directly must serve the same pages as the one DirectoryFor hands out.
        EXPECT_EQ(test::SiteDigest(Directory(c.scale)), c.digest);
        EXPECT_TRUE(DirectoryFor(c.scale, 0).Changes().empty());
    }
}

struct Step {
    const char* name;
    Scale scale;
    int revision;
    bool through_site;  // else straight from the directory's answers
};

// googletest calls this to show the parameter by name instead of as raw bytes.
void PrintTo(const Step& step, std::ostream* out) {
    *out << step.name;
}

class RevisionStep : public ::testing::TestWithParam<Step> {};

TEST_P(RevisionStep, DiffersFromThePreviousMonthByExactlyItsChanges) {
    const Step& step = GetParam();
    // Revisions in the table below must start at 1, since the month before is always built too.
    const auto previous = SourceOf(step.scale, step.revision - 1, step.through_site);
    const auto current = SourceOf(step.scale, step.revision, step.through_site);
    const Served before = Walk(*previous);
    const Served after = Walk(*current);
    const auto& changes = DirectoryFor(step.scale, step.revision).Changes();
    // The current source has to be alive still, because addresses that have disappeared are asked
    // for during the comparison.
    ExpectExactlyTheChanges(before, after, *current, changes);
    // A month lacking one kind of change would leave that branch of the comparison unused, so each
    // kind must occur.
    for (ChangeKind kind :
         {ChangeKind::Added, ChangeKind::Removed, ChangeKind::Moved, ChangeKind::Changed}) {
        EXPECT_TRUE(std::any_of(changes.begin(), changes.end(),
                                [kind](const DirectoryChange& c) { return c.kind == kind; }))
            << "kind " << static_cast<int>(kind);
    }
}

// The small scale goes over HTTP, the full one straight to the directory, which spares a request
// for every page.
INSTANTIATE_TEST_SUITE_P(Months, RevisionStep,
                         ::testing::Values(Step{"SmallFirstLaterMonth", Scale::Small, 1, true},
                                           Step{"SmallSecondLaterMonth", Scale::Small, 2, true},
                                           Step{"FullFirstLaterMonth", Scale::Full, 1, false},
                                           Step{"FullSecondLaterMonth", Scale::Full, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Attorneys a revision touched in one way, each counted once however many
// lists show the change.
int Touched(const std::vector<DirectoryChange>& changes, ChangeKind kind) {
    std::set<std::string> attorneys;
    for (const DirectoryChange& c : changes) {
        if (c.kind == kind) {
            // The slash keeps the pairs apart: without it, 1 with 23 and 12 with 3 would become
            // the same key. For a move these are the old serials.
            attorneys.insert(c.office_serial + "/" + c.serial);
        }
    }
    return static_cast<int>(attorneys.size());
}

// Numbers below AttorneyCount can belong to attorneys who have left, so the count itself would be
// too high.
int RegisteredCount(const Directory& directory) {
    int count = 0;
    for (int number = 0; number < directory.AttorneyCount(); ++number) {
        count += directory.Registered(number) ? 1 : 0;
    }
    return count;
}

TEST(Revisions, TouchAboutTheIntendedShareOfTheFullDirectory) {
    // Shares of those registered the month before. With 10000 of them, 80 to 120 additions pass,
    // and 40 to 60 of each other kind.
    const struct {
        ChangeKind kind;
        double min_share, max_share;
    } kRates[] = {
        {ChangeKind::Added, 0.008, 0.012},
        {ChangeKind::Removed, 0.004, 0.006},
        {ChangeKind::Moved, 0.004, 0.006},
        {ChangeKind::Changed, 0.004, 0.006},
    };
    for (int revision = 1; revision <= 3; ++revision) {
        const double registered = RegisteredCount(DirectoryFor(Scale::Full, revision - 1));
        const auto& changes = DirectoryFor(Scale::Full, revision).Changes();
        for (const auto& rate : kRates) {
            const double share = Touched(changes, rate.kind) / registered;
            EXPECT_GE(share, rate.min_share) << revision << " kind " << static_cast<int>(rate.kind);
            EXPECT_LE(share, rate.max_share) << revision << " kind " << static_cast<int>(rate.kind);
        }
    }
}

// Joined into one text, so that two lists of changes can be compared whole and a failure shows the
// differing lines.
std::string Lines(const std::vector<DirectoryChange>& changes) {
    std::string lines;
    for (const DirectoryChange& c : changes) {
        lines += ChangeLine(c) + "\n";
    }
    return lines;
}

// Nothing may depend on when, how often or in which order revisions are built.
TEST(Revisions, AreTheSameEachTimeTheyAreBuilt) {
    for (Scale scale : {Scale::Small, Scale::Full}) {
        // Builds both months afresh, each from the one before, and compares them with what
        // DirectoryFor gives for the same revision.
        const Directory first = Directory::Revised(Directory(scale));
        const Directory second = Directory::Revised(first);
        EXPECT_EQ(test::SiteDigest(second), test::SiteDigest(DirectoryFor(scale, 2)));
        EXPECT_EQ(Lines(first.Changes()), Lines(DirectoryFor(scale, 1).Changes()));
        EXPECT_EQ(Lines(second.Changes()), Lines(DirectoryFor(scale, 2).Changes()));
        // Guards against a second month that merely repeats the first.
        EXPECT_NE(Lines(first.Changes()), Lines(second.Changes()));
    }
}

// Registration numbers name one attorney for good: no newcomer takes the
// number of anyone listed before or since.
TEST(Revisions, NewcomersGetRegistrationNumbersOfTheirOwn) {
    const Directory& later = DirectoryFor(Scale::Full, 3);
    std::set<std::string> numbers;
    for (int number = 0; number < later.AttorneyCount(); ++number) {
        if (later.Registered(number)) {
            // insert reports false for a number already in the set, so two registered attorneys
            // sharing one would fail here.
            EXPECT_TRUE(numbers.insert(later.ByNumber(number).registration_number).second);
        }
    }
    const Directory& first = DirectoryFor(Scale::Full, 0);
    for (int number = 0; number < first.AttorneyCount(); ++number) {
        const Attorney a = first.ByNumber(number);
        // Those still registered are skipped because their own number is rightly in the set. For
        // those who have left by revision 3, finding the number there would mean that somebody
        // else had been given it. This relies on an index meaning the same attorney in both
        // revisions.
        if (!later.Registered(number)) {
            EXPECT_FALSE(numbers.contains(a.registration_number)) << a.registration_number;
        }
    }
}

}  // namespace
}  // namespace palvenor::standin
