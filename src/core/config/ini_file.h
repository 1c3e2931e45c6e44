// A minimal profile (INI) file: one value read or written, everything else in
// the file kept as it is. Section and key names compare without regard to case.
#pragma once

#include <string>

#include "core/base/result.h"

namespace palvenor {

// The value, or fallback when the file, section or key is missing or the file
// cannot be read. A UTF-8 byte-order mark at the start is read past.
std::string ReadIniString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& fallback);

// Sets one value, creating the file, section or key when missing. Writes to a
// temporary file beside it and renames it over, so a failure never leaves a
// half-written file. A byte-order mark stays; a file that cannot be read is
// not replaced.
Status WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                      const std::string& value);

}  // namespace palvenor
