// Reading back the fields ResultFile writes: every one quoted, a quote
// inside a value doubled.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace palvenor {

// One quoted field from text[at] (its opening quote), doubled quotes made
// single into value; at ends past the closing quote. False when the text is
// no such field.
bool ReadQuotedField(std::string_view text, size_t& at, std::string& value);

}  // namespace palvenor
