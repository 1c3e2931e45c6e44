// Where the made-up offices stand: a few real-looking places per area.
#pragma once

#include <span>

namespace palvenor::standin {

struct Place {
    const char* postcode;    // "100-0005"; empty abroad, where addresses carry none
    const char* locality;    // prefecture, city and town, UTF-8
    const char* phone_code;  // dialling code: "03", "0422"; "+1 408" abroad
};

// The places of an area index; never empty for an index in range.
std::span<const Place> PlacesOf(int area_index);

}  // namespace palvenor::standin
