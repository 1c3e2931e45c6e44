// A result file an earlier run wrote, read back so that a new run can compare
// with it and take over its records: every form the program writes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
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
    // The form its text was found in: an update writes the same.
    FileForm form = FileForm::kShiftJisCsv;
    // RunningHash of the file's bytes, and their count.
    std::uint64_t hash = 0;
    std::int64_t length = 0;
    // Every row after the header, in file order, but for empty ones.
    std::vector<PreviousRecord> records;
};

// Reads the file at path as the program wrote it or as a spreadsheet
// program saved it again. A zip is an Excel book, whose first worksheet
// holds the rows. Any other file is a CSV whose first line is the header,
// its text UTF-8 when the header reads so, else Shift-JIS, a byte order
// mark or none; its fields quoted or bare, its lines ended by CR LF or LF.
// The header is the sixteen column names and no other; a row is a record
// when its sixteenth field is a detail page's address that names an entry,
// whatever cells stand right of it; empty rows are passed.
// Fails with the file's own error when it cannot be read,
// kPreviousNotResultFile when it does not start with the header,
// kPreviousOtherSite when a record's page address is not of site_base
// (normalised, see NormalizeSiteBase), the detail the path; with
// kPreviousUnreadableRows when any other row is no record, the detail
// the path and the first of their line numbers (of a book, row numbers).
Result<PreviousFile> ReadPreviousFile(const std::string& path, const std::string& site_base);

// The records among the first `length` bytes of a result file, read as
// ReadPreviousFile reads them: the part of a file a run is writing that
// its journal vouches for.
Result<std::vector<PreviousRecord>> ReadRecordsUpTo(const std::string& path, std::int64_t length,
                                                    const std::string& site_base);

// Whether path holds a result file of site_base: what the window asks about
// before it offers to update a file. A file with rows that are no record
// is one: the update it is offered then tells why it cannot start. A file
// that does not start as a result file does is refused without being read
// whole.
bool IsResultFileOf(const std::string& path, const std::string& site_base);

// The previous records of each identity, handed out one for one in file
// order: the k-th listing of an entry pairs with its k-th record, so that
// an attorney listed in two areas keeps a row for each listing, and no
// row serves two.
class PreviousRows {
public:
    PreviousRows() = default;
    // records must outlive this.
    explicit PreviousRows(const std::vector<PreviousRecord>& records);

    // The identity's first record not taken yet, now taken; nullptr when
    // every one is, or it has none.
    const Record* Take(const EntryIdentity& identity);

    // A record for each of listed in turn, as an update takes them; how many
    // found one.
    int TakeFor(std::span<const PreviousRecord> listed);

private:
    struct Rows {
        std::vector<const Record*> records;
        size_t taken = 0;
    };
    std::map<EntryIdentity, Rows> rows_;
};

}  // namespace palvenor
