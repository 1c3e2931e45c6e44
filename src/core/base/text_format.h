// A message-table format filled in, as long as its values make it.
#pragma once

#include <cstdio>
#include <string>

namespace palvenor {

template <typename... Values>
std::string Formatted(const char* format, Values... values) {
    const int size = std::snprintf(nullptr, 0, format, values...);
    if (size <= 0) {
        return {};
    }
    std::string text(static_cast<size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, format, values...);
    return text;
}

}  // namespace palvenor
