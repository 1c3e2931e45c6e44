// The made-up directory behind the stand-in site: who is registered in which
// area. Nothing here is random between runs; every value follows from the
// attorney's position in the directory.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/areas.h"

namespace palvenor::standin {

// Small keeps a run over all 53 areas at a few hundred requests; Full comes
// close to the size and shape of the real directory.
enum class Scale { Small, Full };

// The 23 wards of Tokyo: by far the longest list, and where the awkward
// values sit.
inline constexpr int kTokyoWards = 12;

// One registered attorney as the detail page shows it. All texts are UTF-8,
// exactly as they appear in the page's value cells.
struct Attorney {
    std::string office_serial;  // five digits
    std::string serial;         // five digits
    std::string name;           // family and given name, full-width space between
    std::string reading;        // katakana, ASCII spaces
    std::string office;
    std::string address;  // postcode and address, as one text
    std::string phone;
    std::string fax;  // may be empty
    std::string work_form;
    std::string specialities;         // words separated by ASCII spaces, may be empty
    std::vector<std::string> fields;  // fields handled, one per line, 1 to 4
    std::string registration_number;  // five digits
    std::string registration_date;
    std::string period;
    std::string qualification_ground;
    std::string other_qualifications;
    int home_area = 0;  // the area of the office
};

// What one revision changed on one result list. An attorney listed in two
// areas brings one change for each.
enum class ChangeKind { Added, Removed, Moved, Changed };
struct DirectoryChange {
    ChangeKind kind = ChangeKind::Added;
    int area = 0;
    // Before the change; for Added, the new entry.
    std::string office_serial;
    std::string serial;
    // Moved only: where the entry is listed after the move.
    std::string new_office_serial;
    std::string new_serial;
    std::string registration_number;  // all but Changed
    std::string column;               // Changed only: the record's column name
};

// Later months of the directory are revisions, each built on the one before.
inline constexpr int kMaxRevision = 100;

class Directory {
public:
    // Revision 0.
    explicit Directory(Scale scale);
    // The next revision of a directory.
    static Directory Revised(const Directory& previous);

    int Revision() const { return revision_; }
    // Attorney numbers given out so far; at a later revision some of them
    // belong to attorneys who have left (Registered).
    int AttorneyCount() const { return static_cast<int>(attorney_office_.size()); }
    bool Registered(int number) const;
    // Entries over all result lists; an attorney listed in two areas counts twice.
    int ListedTotal() const;

    // Number of entries on the area's result list; 0 for an index out of range.
    int AreaSize(int area_index) const;
    // Entry at a position of the area's list (0-based), in list order.
    Attorney Entry(int area_index, int position) const;
    std::vector<Attorney> AreaEntries(int area_index) const;

    // The attorney behind a detail page's two serials, if there is one.
    std::optional<Attorney> Find(std::string_view office_serial, std::string_view serial) const;
    // Every registered attorney, by number 0 .. AttorneyCount() - 1.
    Attorney ByNumber(int number) const;

    // What this revision changed from the one before, by kind, then area,
    // office serial and serial; empty at revision 0.
    const std::vector<DirectoryChange>& Changes() const { return changes_; }

private:
    Attorney Make(uint32_t number) const;
    // Lists every registered attorney under the office's area, offices in the
    // order they were founded and their attorneys by number, then those
    // listed a second time, by number.
    void ListAreas();
    // Areas whose list carries the attorney: the office's, and maybe a second.
    std::vector<int> ListingAreas(uint32_t number) const;
    void ApplyRevision();

    static constexpr uint32_t kLeft = UINT32_MAX;  // the office of one who left

    Scale scale_;
    int revision_ = 0;
    std::vector<uint32_t> attorney_office_;  // office of each attorney; kLeft when gone
    std::vector<uint8_t> office_area_;
    std::vector<uint32_t> office_founder_;  // the attorney the office's name comes from
    std::vector<uint16_t> office_phone_version_;
    std::vector<uint16_t> office_address_version_;
    std::array<std::vector<uint32_t>, kAreaCount> lists_;
    uint32_t tokyo_first_ = 0;     // first attorney whose office is in the 23 wards
    uint32_t comma_office_ = 0;    // the 23 wards' office with a comma in its name
    uint32_t first_newcomer_ = 0;  // attorneys from here on joined after revision 0
    std::vector<DirectoryChange> changes_;
};

// The directory of a scale at a revision (0 .. kMaxRevision, others are
// taken as the nearest), built once on first use; safe from any thread.
const Directory& DirectoryFor(Scale scale, int revision = 0);

// Path and query of an area's result list, as the program asks for it.
std::string ResultListTarget(int area_index);
// Path and query of an attorney's detail page.
std::string DetailTarget(const Attorney& attorney);

}  // namespace palvenor::standin
