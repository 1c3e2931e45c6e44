// The HTML of the stand-in site, one element per line, as the real directory
// delivers it: readers of these pages work on whole lines at fixed distances.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "standin/directory.h"

namespace palvenor::standin {

// Result list of an area: the announced number of entries (normally
// entries.size()) on the line right before the pager form, then one entry
// line per attorney carrying its office serial and serial.
std::string ResultListPage(std::string_view area_name, int announced,
                           std::span<const Attorney> entries);

// Detail page of one attorney, its values at fixed distances below their labels.
std::string DetailPage(const Attorney& attorney);

// Small page for an error status (404 and the fault modes' statuses).
std::string StatusPage(int status);

// The label texts of the detail page, in page order. The label of the fields
// handled is longer than its key text, which the reader only looks for inside it.
inline constexpr std::string_view kNameLabel = "■";
inline constexpr std::string_view kFieldsLabel = "特許庁保有取扱分野情報（特許・実用新案）";

}  // namespace palvenor::standin
