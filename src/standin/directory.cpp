/*
 * Keeps a directory as plain number tables, attorney to office and office to area, and composes an
 * attorney's texts only when asked. The constructor fills the tables for revision 0, ListAreas
 * derives the result lists from them, and a later revision is a copy altered by ApplyRevision.
 * Entry, ByNumber and Find all end in Make, which turns a number into a seed, hands it to
 * ComposeAttorney and adds the serials. DirectoryFor keeps what it has built for the rest of the
 * process.
 */
#include "standin/directory.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>

#include "standin/content.h"
#include "standin/dice.h"

namespace palvenor::standin {

namespace {

// Attorneys per area index. Small: a whole run stays at a few hundred
// requests, with a few empty areas. Full: the shape of the real directory,
// with the 23 wards of Tokyo far ahead.
constexpr std::array<uint16_t, kAreaCount> kSmallCounts = {
    3, 1, 0, 2, 0, 1, 1, 3, 2, 2, 5, 4, 6, 5, 6, 2, 2, 2, 1, 1, 3, 2, 4, 6, 5, 2, 2,
    5, 6, 4, 3, 3, 5, 2, 1, 0, 1, 3, 4, 2, 2, 2, 2, 0, 5, 1, 1, 2, 1, 1, 1, 1, 4,
};
constexpr std::array<uint16_t, kAreaCount> kFullCounts = {
    95, 12, 14, 60, 8,   13,  20,  190, 60,  55,  420,  380, 5100, 600, 900, 40, 35,  45,
    22, 25, 80, 55, 150, 330, 300, 40,  70,  260, 1000, 210, 90,   70,  300, 55, 12,  9,
    7,  50, 85, 25, 20,  25,  25,  6,   160, 8,   10,   20,  14,   8,   12,  10, 100,
};

// Serials are five-digit numbers made from the attorney's and the office's
// number by an invertible affine map, so a detail request is answered
// without any index.
constexpr uint32_t kSerialSpan = 90000;
struct SerialMap {
    uint32_t factor, offset, inverse;
};
// Tries every candidate in turn. A result of 0 means the factor shares a divisor with kSerialSpan,
// so that two numbers could get one serial; the static_assert below turns that into a build error.
constexpr uint32_t InverseOf(uint32_t factor) {
    for (uint32_t x = 1; x < kSerialSpan; ++x) {
        if (uint64_t{factor} * x % kSerialSpan == 1) {
            return x;
        }
    }
    return 0;
}
constexpr SerialMap kAttorneySerial = {7919, 46571, InverseOf(7919)};
constexpr SerialMap kOfficeSerial = {3571, 1234, InverseOf(3571)};
static_assert(kAttorneySerial.inverse != 0 && kOfficeSerial.inverse != 0);

// Attorney 1 gives 7919 + 46571 = 54490, hence serial 64490. Serials are unique only for numbers
// below kSerialSpan, since 90000 would get the serial of 0 again.
std::string Encode(const SerialMap& map, uint32_t number) {
    return std::to_string(10000 + (uint64_t{number} * map.factor + map.offset) % kSerialSpan);
}

// The number behind a serial, or -1 when the text is no five-digit serial.
int64_t Decode(const SerialMap& map, std::string_view text) {
    // Refusing a leading zero keeps the value at 10000 or more, so the subtraction below cannot
    // wrap.
    if (text.size() != 5 || text[0] == '0') {
        return -1;
    }
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    // Adding the span before taking off the offset keeps the unsigned sum from going below zero:
    // 64490 gives 54490 + 90000 - 46571 = 97919, reduced to 7919, and the inverse brings that back
    // to 1. The 64-bit type is needed because the product with the inverse can exceed 32 bits.
    const uint64_t shifted = (value - 10000 + kSerialSpan - map.offset % kSerialSpan) % kSerialSpan;
    return static_cast<int64_t>(shifted * map.inverse % kSerialSpan);
}

// Office sizes: mostly one or two people, now and then a large firm.
uint32_t OfficeSize(Dice& dice, Scale scale) {
    // At Full, 60 rolls in 100 give one person, 25 give two or three, 12 give 4 to 10 and 3 give
    // 20 to 59. At Small, all 40 rolls from 60 up give two or three.
    const uint32_t roll = dice.Below(100);
    if (roll < 60) {
        return 1;
    }
    if (roll < 85 || scale == Scale::Small) {
        return 2 + dice.Below(2);
    }
    return roll < 97 ? 4 + dice.Below(7) : 20 + dice.Below(40);
}

// Where an attorney who is listed twice shows up the second time.
int SecondArea(int home) {
    // The result must differ from the home area, or the attorney would stand twice on one list.
    // Area 12 needs its own case because the default is that very area.
    switch (home) {
        case 12:
            return 13;
        case 23:
            return 24;
        case 24:
            return 23;
        case 28:
            return 29;
        case 29:
        case 30:
        case 31:
            return 28;
        default:
            return kTokyoWards;
    }
}

// Depends on the number alone, so it survives a change of office. At Small, revision 0 has one
// such attorney: number 17, at home in area 10 and listed again in area 12.
bool ListedTwice(uint32_t number) {
    return number % 331 == 17;
}

}  // namespace

Directory::Directory(Scale scale) : scale_(scale) {
    const auto& counts = scale == Scale::Small ? kSmallCounts : kFullCounts;
    Dice dice(static_cast<uint64_t>(scale) + 1, 0x6F6666);
    attorney_office_.reserve(std::accumulate(counts.begin(), counts.end(), size_t{0}));
    for (int area = 0; area < kAreaCount; ++area) {
        if (area == kTokyoWards) {
            tokyo_first_ = static_cast<uint32_t>(attorney_office_.size());
        }
        uint32_t left = counts[area];
        while (left > 0) {
            // The last office of an area is cut to the places left, so the area's count is met
            // exactly.
            const uint32_t size = std::min(left, OfficeSize(dice, scale));
            const auto office = static_cast<uint32_t>(office_area_.size());
            office_area_.push_back(static_cast<uint8_t>(area));
            // Must be read before the insert below, while the size is still the number of the
            // office's first attorney.
            office_founder_.push_back(static_cast<uint32_t>(attorney_office_.size()));
            attorney_office_.insert(attorney_office_.end(), size, office);
            left -= size;
        }
    }
    office_phone_version_.assign(office_area_.size(), 0);
    office_address_version_.assign(office_area_.size(), 0);
    // Stored as an office number, so the comma stays with the office even if this attorney later
    // moves away.
    comma_office_ = attorney_office_.at(tokyo_first_ + 2);
    first_newcomer_ = static_cast<uint32_t>(attorney_office_.size());
    ListAreas();
}

// The revision number is raised first because ApplyRevision seeds its dice with it, and the copied
// changes are cleared because ApplyRevision appends to them.
Directory Directory::Revised(const Directory& previous) {
    Directory next = previous;
    ++next.revision_;
    next.changes_.clear();
    next.ApplyRevision();
    return next;
}

// Rebuilds the lists from scratch, grouping by office first: after a move or a newcomer joining an
// older office, numbers within an office are no longer consecutive.
void Directory::ListAreas() {
    std::vector<std::vector<uint32_t>> members(office_area_.size());
    for (uint32_t number = 0; number < attorney_office_.size(); ++number) {
        if (attorney_office_[number] != kLeft) {
            members[attorney_office_[number]].push_back(number);
        }
    }
    for (auto& list : lists_) {
        list.clear();
    }
    for (uint32_t office = 0; office < members.size(); ++office) {
        auto& list = lists_[office_area_[office]];
        list.insert(list.end(), members[office].begin(), members[office].end());
    }
    for (uint32_t number = 0; number < attorney_office_.size(); ++number) {
        const std::vector<int> areas = ListingAreas(number);
        if (areas.size() == 2) {
            lists_[areas[1]].push_back(number);
        }
    }
}

// The home area comes first, and ListAreas takes the second element as the extra listing. One who
// left gets no areas, so a removal has to be noted before the office is set to kLeft.
std::vector<int> Directory::ListingAreas(uint32_t number) const {
    if (!Registered(static_cast<int>(number))) {
        return {};
    }
    const int home = office_area_[attorney_office_[number]];
    if (ListedTwice(number)) {
        return {home, SecondArea(home)};
    }
    return {home};
}

bool Directory::Registered(int number) const {
    return number >= 0 && number < AttorneyCount() && attorney_office_[number] != kLeft;
}

int Directory::ListedTotal() const {
    int total = 0;
    for (const auto& list : lists_) {
        total += static_cast<int>(list.size());
    }
    return total;
}

int Directory::AreaSize(int area_index) const {
    if (area_index < 0 || area_index >= kAreaCount) {
        return 0;
    }
    return static_cast<int>(lists_[area_index].size());
}

// Throws std::out_of_range for a bad area or position, whereas AreaSize answers 0.
Attorney Directory::Entry(int area_index, int position) const {
    return Make(lists_.at(area_index).at(position));
}

std::vector<Attorney> Directory::AreaEntries(int area_index) const {
    std::vector<Attorney> out;
    for (int i = 0; i < AreaSize(area_index); ++i) {
        out.push_back(Entry(area_index, i));
    }
    return out;
}

Attorney Directory::ByNumber(int number) const {
    return Make(static_cast<uint32_t>(number));
}

std::optional<Attorney> Directory::Find(std::string_view office_serial,
                                        std::string_view serial) const {
    const int64_t number = Decode(kAttorneySerial, serial);
    if (number < 0 || number >= AttorneyCount()) {
        return std::nullopt;
    }
    // The office serial must match the present office, so after a move the old pair of serials
    // finds nothing.
    if (!Registered(static_cast<int>(number)) ||
        Decode(kOfficeSerial, office_serial) != attorney_office_[number]) {
        return std::nullopt;
    }
    return Make(static_cast<uint32_t>(number));
}

Attorney Directory::Make(uint32_t number) const {
    const uint32_t office = attorney_office_.at(number);
    AttorneySeed seed;
    seed.number = number;
    seed.office = office;
    // For one who left, the office is kLeft and this at() throws, before the unchecked lookups
    // below could use it as an index.
    seed.area = office_area_.at(office);
    seed.founder = office_founder_[office] == number;
    // The awkward values sit right at the top of the 23 wards, where every
    // run that covers Tokyo meets them, and are sprinkled over the full scale.
    const bool full = scale_ == Scale::Full;
    seed.rare_kanji_name = number == tokyo_first_ + 1 || (full && number % 1009 == 500);
    seed.comma_in_office = office == comma_office_ || (full && office % 499 == 7);
    seed.quote_in_value = number == tokyo_first_ + 3 || (full && number % 1013 == 200);
    seed.phone_version = office_phone_version_[office];
    seed.address_version = office_address_version_[office];
    seed.newcomer = number < first_newcomer_ ? -1 : static_cast<int>(number - first_newcomer_);
    Attorney attorney = ComposeAttorney(seed);
    attorney.serial = Encode(kAttorneySerial, number);
    attorney.office_serial = Encode(kOfficeSerial, office);
    return attorney;
}

// The lock is held while building, so concurrent callers wait instead of building twice. Entries
// are never erased, so the returned reference stays valid.
const Directory& DirectoryFor(Scale scale, int revision) {
    static std::mutex mutex;
    static std::map<std::pair<Scale, int>, std::unique_ptr<const Directory>> built;
    revision = std::clamp(revision, 0, kMaxRevision);
    std::lock_guard lock(mutex);
    // Each revision is built on the one before: start from the latest one built.
    int from = revision;
    // With revisions 0 to 2 built and 5 wanted, this stops at 2 and the loop below adds 3, 4 and
    // 5.
    while (from >= 0 && !built.contains({scale, from})) {
        --from;
    }
    if (from < 0) {
        built[{scale, 0}] = std::make_unique<const Directory>(scale);
        from = 0;
    }
    for (int next = from + 1; next <= revision; ++next) {
        built[{scale, next}] =
            std::make_unique<const Directory>(Directory::Revised(*built.at({scale, next - 1})));
    }
    return *built.at({scale, revision});
}

// Splits the area's code at its colons and gives the parts to the keys in order, so a code of the
// form 1:2 would yield &area=1&pref=2. An index out of range yields the target with no area key.
std::string ResultListTarget(int area_index) {
    std::string target = "/area/search1.php?&search=2&display_flag=1";
    if (area_index < 0 || area_index >= kAreaCount) {
        return target;
    }
    static const char* const kKeys[] = {"&area=", "&pref=", "&expref="};
    std::string_view code = AreaCodes[area_index];
    for (const char* key : kKeys) {
        if (code.empty()) {
            break;
        }
        const size_t colon = code.find(':');
        target += key;
        target += code.substr(0, colon);
        code = colon == std::string_view::npos ? std::string_view{} : code.substr(colon + 1);
    }
    return target;
}

std::string DetailTarget(const Attorney& attorney) {
    return "/area/search2.php?&office_serial=" + attorney.office_serial +
           "&serial=" + attorney.serial + "&search=2&kensaku=1";
}

}  // namespace palvenor::standin
