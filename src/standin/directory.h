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

class Directory {
public:
    explicit Directory(Scale scale);

    int AttorneyCount() const { return static_cast<int>(attorney_office_.size()); }
    // Entries over all result lists; an attorney listed in two areas counts twice.
    int ListedTotal() const;

    // Number of entries on the area's result list; 0 for an index out of range.
    int AreaSize(int area_index) const;
    // Entry at a position of the area's list (0-based), in list order.
    Attorney Entry(int area_index, int position) const;
    std::vector<Attorney> AreaEntries(int area_index) const;

    // The attorney behind a detail page's two serials, if there is one.
    std::optional<Attorney> Find(std::string_view office_serial, std::string_view serial) const;
    // Every attorney, by number 0 .. AttorneyCount() - 1.
    Attorney ByNumber(int number) const;

private:
    Attorney Make(uint32_t number) const;

    Scale scale_;
    std::vector<uint32_t> attorney_office_;  // office of each attorney
    std::vector<uint8_t> office_area_;
    std::array<std::vector<uint32_t>, kAreaCount> lists_;
    uint32_t tokyo_first_ = 0;  // first attorney whose office is in the 23 wards
};

// The directory of a scale, built once on first use; safe from any thread.
const Directory& DirectoryFor(Scale scale);

// Path and query of an area's result list, as the program asks for it.
std::string ResultListTarget(int area_index);
// Path and query of an attorney's detail page.
std::string DetailTarget(const Attorney& attorney);

}  // namespace palvenor::standin
