/*
 * Compares the records a run listed with those of an earlier result file and writes the
 * differences as a report. CompareWithPrevious pairs records by identity and leaves what remains
 * to UnlistedRecords; WriteChangeReport turns the resulting rows into CSV, or into an Excel book
 * by way of a CSV. ChangeReportPathFor picks the name to write to and may return that of an
 * earlier report, recognised by its header. ChangeReportColumns serves both writing and
 * recognising that header.
 */
#include "core/run/change_report.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "core/base/messages.h"
#include "core/run/book_archive.h"
#include "core/run/book_reader.h"
#include "core/run/excel_book.h"
#include "core/run/quoted_field.h"
#include "core/run/result_file.h"
#include "core/system/file_names.h"
#include "core/system/file_system.h"
#include "core/system/text_file.h"
#include "core/text/cp932.h"

namespace palvenor {

namespace {

// Enough for any folder a user keeps reports in; past it the report is a
// failed write rather than a search without end.
constexpr int kMostReportNames = 100;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string ChangedColumns(const Record& before, const Record& after) {
    std::string names;
    for (int i = 0; i < kColumnCount; ++i) {
        if (before[i] != after[i]) {
            names +=
                (names.empty() ? "" : msg::kChangedColumnsSeparator) + std::string(ColumnNames[i]);
        }
    }
    return names;
}

// The header's names, in UTF-8, whichever form the file is in.
std::vector<std::string> FirstLineNames(std::string_view text) {
    if (StartsAsZip(text)) {
        const std::optional<std::vector<BookRow>> rows =
            FirstSheetRows(text, ChangeReportColumns().size());
        return rows && !rows->empty() ? rows->front().values : std::vector<std::string>{};
    }
    // Without the mark the bytes are taken as CP932. The line is split before it is decoded, which
    // works because the second byte of a CP932 character is 0x40 or higher and so cannot be a
    // quote or a comma.
    const bool utf8 = text.starts_with(kByteOrderMark);
    if (utf8) {
        text.remove_prefix(kByteOrderMark.size());
    }
    text = text.substr(0, text.find("\r\n"));
    std::vector<std::string> names;
    std::string value;
    for (size_t at = 0; at < text.size();) {
        if (!ReadQuotedField(text, at, value)) {
            return {};
        }
        names.push_back(utf8 ? value : Cp932ToUtf8(value));
        if (at < text.size() && text[at] != ',') {
            return {};
        }
        ++at;
    }
    return names;
}

// The order must match ChangeReportColumns: kind, the record's values, changed columns.
std::vector<std::string> RowFields(const ChangeRow& row) {
    std::vector<std::string> fields{row.kind};
    fields.insert(fields.end(), row.values.begin(), row.values.end());
    fields.push_back(row.changed_columns);
    return fields;
}

Status WriteCsv(const ChangeList& changes, const std::string& path, CsvText text) {
    ResultFile file;
    Status written = file.Open(path, text);
    if (written.ok()) {
        written = file.WriteHeader(ChangeReportColumns());
    }
    for (size_t i = 0; i < changes.rows.size() && written.ok(); ++i) {
        written = file.WriteFields(RowFields(changes.rows[i]));
    }
    // Close is called even after a failure, and its own error is returned only when nothing failed
    // earlier, so the first cause is the one reported.
    Status closed = file.Close();
    return written.ok() ? closed : written;
}

}  // namespace

std::vector<PreviousRecord> UnlistedRecords(const std::vector<PreviousRecord>& previous,
                                            const ListedEntries& listed) {
    std::map<EntryIdentity, size_t> listings;
    for (const PreviousRecord& record : listed.records) {
        ++listings[record.identity];
    }
    for (const EntryIdentity& identity : listed.failed) {
        size_t& count = listings[identity];
        count = std::max<size_t>(count, 1);
    }
    std::map<EntryIdentity, size_t> seen;
    std::vector<PreviousRecord> unlisted;
    for (const PreviousRecord& record : previous) {
        const auto found = listings.find(record.identity);
        const size_t listed_times = found == listings.end() ? 0 : found->second;
        // The count is compared before it is raised: with three previous records of an identity
        // listed twice, seen is 0, 1, 2 and only the third is unlisted. If its page failed and
        // gave no record, the count is 1 and the second and third are unlisted.
        if (seen[record.identity]++ >= listed_times) {
            unlisted.push_back(record);
        }
    }
    return unlisted;
}

// With previous A, A, B and listed A (altered), C, the rows are A changed and C added, then the
// second A and B removed. When unlisted records are kept, those last two give no rows and count as
// 2 unchecked.
ChangeList CompareWithPrevious(const std::vector<PreviousRecord>& previous,
                               const ListedEntries& listed, bool drop_unlisted) {
    PreviousRows rows(previous);
    ChangeList changes;
    for (const PreviousRecord& record : listed.records) {
        const Record* before = rows.Take(record.identity);
        // Failure is noted per identity, so this passes over each listed record of it, even one
        // whose page was read.
        if (listed.failed.contains(record.identity)) {
            continue;
        }
        if (before == nullptr) {
            changes.rows.push_back({msg::kChangeAdded, record.values, {}});
            ++changes.counts.added;
        } else if (std::string columns = ChangedColumns(*before, record.values); !columns.empty()) {
            changes.rows.push_back({msg::kChangeChanged, record.values, std::move(columns)});
            ++changes.counts.changed;
        }
    }
    for (const PreviousRecord& record : UnlistedRecords(previous, listed)) {
        if (drop_unlisted) {
            changes.rows.push_back({msg::kChangeRemoved, record.values, {}});
            ++changes.counts.removed;
        } else {
            ++changes.counts.unchecked;
        }
    }
    return changes;
}

// Renaming or reordering a column makes reports already on disk unrecognised: IsChangeReport wants
// the exact list, and ChangeReportPathFor then moves on to another name.
std::vector<std::string> ChangeReportColumns() {
    std::vector<std::string> names{msg::kChangeColumn};
    names.insert(names.end(), ColumnNames.begin(), ColumnNames.end());
    names.push_back(msg::kChangedColumnsColumn);
    return names;
}

bool IsChangeReport(const std::string& path) {
    std::string text;
    // A file that cannot be loaded counts as no report, so its name is passed over rather than
    // written to.
    return LoadText(path, text).ok() && FirstLineNames(text) == ChangeReportColumns();
}

std::string ChangeReportPathFor(const std::string& output_path) {
    for (int number = 1; number <= kMostReportNames; ++number) {
        std::string path = NameBeside(output_path, msg::kChangeReportSuffix, number);
        if (!FileExists(path) || IsChangeReport(path)) {
            return path;
        }
    }
    return {};
}

Status WriteChangeReport(const ChangeList& changes, const std::string& path, FileForm form,
                         const std::string& scratch_path) {
    if (form != FileForm::kXlsx) {
        return WriteCsv(changes, path, CsvTextOf(form));
    }
    Status written = WriteCsv(changes, scratch_path, CsvText::kUtf8);
    if (written.ok()) {
        written = WriteExcelBook(scratch_path, path);
    }
    // Runs whether or not the book was made; a failed removal is ignored so that it does not turn
    // a written report into a failed one.
    static_cast<void>(RemoveFile(scratch_path));
    return written;
}

}  // namespace palvenor
