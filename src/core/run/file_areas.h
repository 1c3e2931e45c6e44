// The areas each result file was made with, kept per user so that a later
// run can tell whether it covers a file it compares with: one line a file
// (its full path, the hash of its bytes, its areas), UTF-8, the most recent
// last.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"

namespace palvenor {

// The most files it remembers; the oldest go first.
inline constexpr size_t kRememberedFiles = 500;

// Where the record lives: beside the window's state file (DefaultStatePath),
// so that whatever moves the one moves the other.
std::string FileAreasPathBeside(const std::string& state_path);

// The areas the file at full_path was made with, when its bytes still hash
// to hash; nullopt when the record has no such file (or no record is there).
std::optional<std::vector<int>> AreasOfFile(const std::string& record_path,
                                            const std::string& full_path, std::uint64_t hash);

// Remembers the file (replacing what was said of the same path before), or,
// with nullopt areas, forgets it. The record is replaced whole, never half
// written.
Status RememberFile(const std::string& record_path, const std::string& full_path,
                    std::uint64_t hash, const std::optional<std::vector<int>>& areas);

// The hash of a file's bytes (RunningHash); nullopt when it cannot be read.
std::optional<std::uint64_t> HashOfFile(const std::string& path);

}  // namespace palvenor
