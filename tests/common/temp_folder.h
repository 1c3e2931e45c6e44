// A fresh folder under the system's temporary folder, for a test's files.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace palvenor::test {

// Its UTF-8 path; empty when none could be made. Made through the path
// type, not mkdtemp: on Windows the C runtime would read a temporary
// folder under a Japanese user name in the ANSI code page.
inline std::string MakeTempFolder(const std::string& prefix) {
    std::random_device seed;
    std::mt19937_64 pick(seed());
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    for (int attempt = 0; attempt < 100 && !error; ++attempt) {
        const std::filesystem::path folder = base / (prefix + std::to_string(pick()));
        if (std::filesystem::create_directory(folder, error)) {
            const std::u8string utf8 = folder.u8string();
            return std::string(utf8.begin(), utf8.end());
        }
    }
    return {};
}

}  // namespace palvenor::test
