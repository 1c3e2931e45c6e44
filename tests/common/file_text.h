// Reading a whole file and looking into text, for tests that check what a
// program wrote.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace palvenor::test {

// A UTF-8 path as the standard library takes it on every system: a narrow
// one would be read in the ANSI code page on Windows, where a Japanese name
// then names another file or none.
inline std::filesystem::path Utf8Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The file's bytes as they are on disk; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(Utf8Path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace palvenor::test
