// What the engine writes for a result file of its header only, for tests that
// compare a whole file with it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/run/result_file.h"
#include "file_text.h"

namespace palvenor::test {

// Written through ResultFile into dir, read back, removed.
inline std::string HeaderOnlyFile(const std::string& dir) {
    const std::string path = dir + "/header-only.csv";
    ResultFile file;
    EXPECT_TRUE(file.Open(path).ok());
    EXPECT_TRUE(file.WriteHeader().ok());
    EXPECT_TRUE(file.Close().ok());
    std::string bytes = ReadFile(path);
    std::filesystem::remove(path);
    return bytes;
}

}  // namespace palvenor::test
