// A month of the directory: who registers, who leaves, who moves to another
// office of the area, and which offices get a new telephone number or street
// address. Every choice is thrown from the revision and the scale alone.
#include <algorithm>
#include <tuple>

#include "core/site/record.h"
#include "standin/dice.h"
#include "standin/directory.h"

namespace palvenor::standin {

namespace {

constexpr uint64_t kRevisionSalt = 0x7265766973696F6EULL;

// Shares of the registered attorneys, per thousand, that each revision
// touches; at least one of each kind, so that the small scale shows them all.
constexpr int kAddedPerMille = 10;
constexpr int kRemovedPerMille = 5;
constexpr int kMovedPerMille = 5;
constexpr int kChangedPerMille = 5;
// A newcomer joins an office of the area this often, and else founds one.
constexpr uint32_t kJoinPercent = 70;
// Throws allowed per change wanted: a throw that hits an office another change
// of the revision already touched is thrown again.
constexpr int kThrowsPerChange = 50;

int Share(int registered, int per_mille) {
    return std::max(1, (registered * per_mille + 500) / 1000);
}

int Throws(int wanted) {
    return kThrowsPerChange * wanted + 200;
}

const char* ColumnName(Column column) {
    return ColumnNames[ColumnIndex(column)];
}

}  // namespace

// Each office takes part in at most one change of a revision, so that every
// change shows on its own and nothing else moves with it.
void Directory::ApplyRevision() {
    Dice dice(static_cast<uint64_t>(revision_), kRevisionSalt + static_cast<uint64_t>(scale_));
    std::vector<uint32_t> registered;
    std::vector<std::vector<uint32_t>> members(office_area_.size());
    for (uint32_t number = 0; number < attorney_office_.size(); ++number) {
        if (Registered(static_cast<int>(number))) {
            registered.push_back(number);
            members[attorney_office_[number]].push_back(number);
        }
    }
    const int count = static_cast<int>(registered.size());
    std::vector<bool> touched(office_area_.size(), false);
    // A registered attorney's number, or nullopt for one who left in this revision.
    const auto pick = [&]() -> std::optional<uint32_t> {
        const uint32_t number = registered[dice.Below(static_cast<uint32_t>(count))];
        if (!Registered(static_cast<int>(number))) {
            return std::nullopt;
        }
        return number;
    };
    const auto note = [&](ChangeKind kind, uint32_t number, const Attorney& before,
                          const Attorney& after, const char* column) {
        for (int area : ListingAreas(number)) {
            DirectoryChange change{kind,
                                   area,
                                   before.office_serial,
                                   before.serial,
                                   {},
                                   {},
                                   kind == ChangeKind::Changed ? "" : before.registration_number,
                                   column};
            if (kind == ChangeKind::Moved) {
                change.new_office_serial = after.office_serial;
                change.new_serial = after.serial;
            }
            changes_.push_back(std::move(change));
        }
    };

    // Telephone numbers and street addresses change for a whole office.
    const int to_change = Share(count, kChangedPerMille);
    int changed = 0;
    for (int i = 0; i < Throws(to_change) && changed < to_change; ++i) {
        const auto number = pick();
        const uint32_t office = number ? attorney_office_[*number] : 0;
        const auto& people = members[office];
        if (!number || touched[office] || static_cast<int>(people.size()) > to_change - changed) {
            continue;
        }
        touched[office] = true;
        const bool phone = dice.Percent(50);
        uint16_t& version = phone ? office_phone_version_[office] : office_address_version_[office];
        const auto value = [phone](const Attorney& a) { return phone ? a.phone : a.address; };
        const Attorney before = Make(people.front());
        // A new throw could repeat the old value; a few more cannot all do so.
        for (int bump = 0; bump < 8 && value(Make(people.front())) == value(before); ++bump) {
            ++version;
        }
        for (uint32_t person : people) {
            const Attorney a = Make(person);
            note(ChangeKind::Changed, person, a, a,
                 ColumnName(phone ? Column::Phone : Column::Address));
        }
        changed += static_cast<int>(people.size());
    }

    const int to_remove = Share(count, kRemovedPerMille);
    int removed = 0;
    for (int i = 0; i < Throws(to_remove) && removed < to_remove; ++i) {
        const auto number = pick();
        if (!number || touched[attorney_office_[*number]]) {
            continue;
        }
        touched[attorney_office_[*number]] = true;
        const Attorney a = Make(*number);
        note(ChangeKind::Removed, *number, a, a, "");
        attorney_office_[*number] = kLeft;
        ++removed;
    }

    // Only attorneys the office is not named after move; a move keeps the area.
    const int to_move = Share(count, kMovedPerMille);
    int moved = 0;
    for (int i = 0; i < Throws(to_move) && moved < to_move; ++i) {
        const auto number = pick();
        const uint32_t office = number ? attorney_office_[*number] : 0;
        if (!number || touched[office] || office_founder_[office] == *number) {
            continue;
        }
        std::vector<uint32_t> others;
        for (uint32_t other = 0; other < members.size(); ++other) {
            if (office_area_[other] == office_area_[office] && other != office && !touched[other] &&
                !members[other].empty()) {
                others.push_back(other);
            }
        }
        if (others.empty()) {
            continue;
        }
        const uint32_t target = others[dice.Below(static_cast<uint32_t>(others.size()))];
        touched[office] = touched[target] = true;
        const Attorney before = Make(*number);
        attorney_office_[*number] = target;
        note(ChangeKind::Moved, *number, before, Make(*number), "");
        ++moved;
    }

    // Newcomers register where the registered are, so areas grow as they are.
    const int to_add = Share(count, kAddedPerMille);
    int added = 0;
    for (int i = 0; i < Throws(to_add) && added < to_add; ++i) {
        const auto colleague = pick();
        const bool joins = dice.Percent(kJoinPercent);
        if (!colleague || (joins && touched[attorney_office_[*colleague]])) {
            continue;
        }
        const auto number = static_cast<uint32_t>(attorney_office_.size());
        uint32_t office = attorney_office_[*colleague];
        if (!joins) {
            office = static_cast<uint32_t>(office_area_.size());
            office_area_.push_back(office_area_[attorney_office_[*colleague]]);
            office_founder_.push_back(number);
            office_phone_version_.push_back(0);
            office_address_version_.push_back(0);
            touched.push_back(false);
            members.emplace_back();
        }
        touched[office] = true;
        attorney_office_.push_back(office);
        const Attorney a = Make(number);
        note(ChangeKind::Added, number, a, a, "");
        ++added;
    }

    ListAreas();
    std::stable_sort(changes_.begin(), changes_.end(),
                     [](const DirectoryChange& a, const DirectoryChange& b) {
                         return std::tie(a.kind, a.area, a.office_serial, a.serial) <
                                std::tie(b.kind, b.area, b.office_serial, b.serial);
                     });
}

}  // namespace palvenor::standin
