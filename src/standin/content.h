// Turning an attorney's numbers into the texts of the detail page.
#pragma once

#include <cstdint>

#include "standin/directory.h"

namespace palvenor::standin {

// What decides one attorney; every text follows from these by hashing.
struct AttorneySeed {
    uint32_t number = 0;  // the attorney's number in the directory
    uint32_t office = 0;  // the office's number; offices are shared
    int area = 0;
    bool founder = false;  // the first attorney of the office: the office bears the name
    // Awkward values that a reader of the pages must survive.
    bool rare_kanji_name = false;  // a character outside the BMP
    bool comma_in_office = false;
    bool quote_in_value = false;
    // What later revisions of the directory changed. A new number keeps the
    // dialling code; a new street address keeps the place and its postcode.
    uint16_t phone_version = 0;
    uint16_t address_version = 0;
    // Registered after the first revision: the how-manieth such attorney, or -1.
    int newcomer = -1;
};

// Fills every field but the two serials.
Attorney ComposeAttorney(const AttorneySeed& seed);

}  // namespace palvenor::standin
