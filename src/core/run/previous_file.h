// A result file an earlier run wrote, read back so that a new run can compare
// with it and take over its records: every form the program writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/config/output_name.h"
#include "core/site/record.h"

namespace palvenor {

// The office serial and serial that name an entry in the site's lists and
// in its detail page's address.
struct EntryIdentity {
    std::string office_serial;
    std::string serial;

    bool operator==(const EntryIdentity&) const = default;
    auto operator<=>(const EntryIdentity&) const = default;
};

// The identity in a detail page's address (the record's last column); nullopt
// when the address names no entry.
std::optional<EntryIdentity> IdentityInAddress(std::string_view page_address);

struct PreviousRecord {
    Record values;  // UTF-8, as a run's Record
    EntryIdentity identity;
};

struct PreviousFile {
    std::string path;  // as given
    FileForm form = FileForm::kShiftJisCsv;
    // RunningHash of the file's bytes, and their count.
    std::uint64_t hash = 0;
    std::int64_t length = 0;
    // The records whose line reads as sixteen fields and whose address names
    // an entry, in file order.
    std::vector<PreviousRecord> records;
    // Lines after the header that did not: their pages are fetched anew.
    int unreadable_lines = 0;
};

// Reads the file at path: the form from its bytes (a zip is an Excel book,
// whose first worksheet holds the lines as rows; a byte order mark a UTF-8
// CSV, else Shift-JIS). Fails with the file's own
// error when it cannot be read, kPreviousNotResultFile when it does not
// start with the program's header, kPreviousOtherSite when a record's page
// address is not of site_base (normalised, see NormalizeSiteBase); the
// detail is the path.
Result<PreviousFile> ReadPreviousFile(const std::string& path, const std::string& site_base);

// Whether path holds a result file of site_base: what the window asks about
// before it offers to update a file. A file that does not start as a result
// file does is refused without being read whole.
bool IsResultFileOf(const std::string& path, const std::string& site_base);

}  // namespace palvenor
