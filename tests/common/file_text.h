// Reading a whole file and looking into text, for tests that check what a
// program wrote.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace palvenor::test {

// The file's bytes as they are on disk; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace palvenor::test
