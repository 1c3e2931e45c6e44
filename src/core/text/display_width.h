// How wide a text shows in a fixed-pitch grid such as a spreadsheet's column:
// East Asian wide and full-width characters take two cells, others one.
#pragma once

#include <cstddef>
#include <string_view>

namespace palvenor {

// The cells the UTF-8 text takes; a byte that begins no character counts
// one.
size_t DisplayWidth(std::string_view utf8);

}  // namespace palvenor
