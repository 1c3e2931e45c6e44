#include "core/run/previous_file.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/base/messages.h"
#include "core/base/running_hash.h"
#include "core/base/text_format.h"
#include "core/run/book_archive.h"
#include "core/run/book_reader.h"
#include "core/run/csv_rows.h"
#include "core/run/result_file.h"
#include "core/site/site.h"
#include "core/system/text_file.h"
#include "core/text/cp932.h"

namespace palvenor {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kDetailPath = "/area/search2.php?";
// Enough for the user to find the rows; the count says how many more.
constexpr size_t kLinesNamed = 5;

bool IsHeader(const std::vector<std::string>& fields) {
    if (fields.size() != static_cast<size_t>(kColumnCount)) {
        return false;
    }
    for (int i = 0; i < kColumnCount; ++i) {
        if (fields[i] != ColumnNames[i]) {
            return false;
        }
    }
    return true;
}

bool IsEmptyRow(const std::vector<std::string>& fields) {
    return std::ranges::all_of(fields, [](const std::string& field) { return field.empty(); });
}

void Cp932FieldsToUtf8(std::vector<std::string>& fields) {
    for (std::string& field : fields) {
        field = Cp932ToUtf8(field);
    }
}

Error NotResultFile(const PreviousFile& file) {
    return Error{ErrorKind::kPreviousNotResultFile, file.path, {}};
}

// The path, then where the rows are: the first few numbers, and how many
// more there are.
std::string UnreadableDetail(const std::string& path, const std::vector<int>& named, int count) {
    std::string numbers;
    for (const int line : named) {
        numbers += (numbers.empty() ? "" : msg::kLineNumberSeparator) + std::to_string(line);
    }
    const int more = count - static_cast<int>(named.size());
    return more > 0
               ? Formatted(msg::kUnreadableLinesMoreFormat, path.c_str(), numbers.c_str(), more)
               : Formatted(msg::kUnreadableLinesFormat, path.c_str(), numbers.c_str());
}

// The rule every form's rows after the header meet: a row whose sixteenth
// field is an address that names an entry is a record, cells right of it
// notes of the user's; any other row is no record, and the file cannot be
// taken without losing it.
class RecordTaker {
public:
    RecordTaker(PreviousFile& file, const std::string& site_base)
        : file_(file), detail_base_(site_base + std::string(kDetailPath)) {}

    // fields are moved from when they make a record; number names the row.
    Status TakeRow(std::vector<std::string>& fields, int number) {
        std::optional<EntryIdentity> identity;
        if (fields.size() >= static_cast<size_t>(kColumnCount)) {
            identity = IdentityInAddress(fields[kColumnCount - 1]);
        }
        if (!identity) {
            NoteUnreadable(number);
            return {};
        }
        if (!fields[kColumnCount - 1].starts_with(detail_base_)) {
            return Error{ErrorKind::kPreviousOtherSite, file_.path, {}};
        }
        PreviousRecord& record = file_.records.emplace_back();
        std::move(fields.begin(), fields.begin() + kColumnCount, record.values.begin());
        record.identity = std::move(*identity);
        return {};
    }

    void NoteUnreadable(int number) {
        if (unreadable_named_.size() < kLinesNamed) {
            unreadable_named_.push_back(number);
        }
        ++unreadable_count_;
    }

    // After the last row.
    Status Finish() const {
        if (unreadable_count_ == 0) {
            return {};
        }
        return Error{ErrorKind::kPreviousUnreadableRows,
                     UnreadableDetail(file_.path, unreadable_named_, unreadable_count_),
                     {}};
    }

private:
    PreviousFile& file_;
    const std::string detail_base_;
    std::vector<int> unreadable_named_;
    int unreadable_count_ = 0;
};

std::string_view WithoutByteOrderMark(std::string_view text) {
    return text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

// The text of a CSV whose first row is the header, rows then standing past
// it; nullopt when it is none. The names decide the text, not a byte order
// mark: one put before Shift-JIS text by an editor does not make it UTF-8.
// A spreadsheet program writes every row as wide as its widest, so empty
// cells right of the names are no column.
std::optional<CsvText> ReadCsvHeader(CsvRows& rows) {
    std::vector<std::string> fields;
    if (!rows.Next(fields)) {
        return std::nullopt;
    }
    while (fields.size() > static_cast<size_t>(kColumnCount) && fields.back().empty()) {
        fields.pop_back();
    }
    if (IsHeader(fields)) {
        return CsvText::kUtf8;
    }
    Cp932FieldsToUtf8(fields);
    return IsHeader(fields) ? std::optional(CsvText::kCp932) : std::nullopt;
}

Status ReadCsvRecords(std::string_view text, PreviousFile& file, const std::string& site_base) {
    CsvRows rows(WithoutByteOrderMark(text));
    const std::optional<CsvText> csv_text = ReadCsvHeader(rows);
    if (!csv_text) {
        return NotResultFile(file);
    }
    file.form = *csv_text == CsvText::kUtf8 ? FileForm::kUtf8Csv : FileForm::kShiftJisCsv;
    RecordTaker taker(file, site_base);
    std::vector<std::string> fields;
    while (!rows.Done()) {
        if (!rows.Next(fields)) {
            taker.NoteUnreadable(rows.line());
            continue;
        }
        if (IsEmptyRow(fields)) {
            continue;
        }
        if (*csv_text == CsvText::kCp932) {
            Cp932FieldsToUtf8(fields);
        }
        if (Status taken = taker.TakeRow(fields, rows.line()); !taken.ok()) {
            return taken;
        }
    }
    return taker.Finish();
}

// A row with a value right of the sixteenth column comes one wider, so that
// a header with a seventeenth name is none; a record's notes are its own.
Status ReadBookRecords(std::string_view book, PreviousFile& file, const std::string& site_base) {
    std::optional<std::vector<BookRow>> rows = FirstSheetRows(book, kColumnCount);
    if (!rows || rows->empty() || !IsHeader(rows->front().values)) {
        return NotResultFile(file);
    }
    file.form = FileForm::kXlsx;
    RecordTaker taker(file, site_base);
    for (size_t r = 1; r < rows->size(); ++r) {
        BookRow& row = (*rows)[r];
        if (Status taken = taker.TakeRow(row.values, static_cast<int>(row.number)); !taken.ok()) {
            return taken;
        }
    }
    return taker.Finish();
}

Status ReadRecords(std::string_view bytes, PreviousFile& file, const std::string& site_base) {
    RunningHash hash;
    hash.Add(bytes);
    file.hash = hash.value();
    file.length = static_cast<std::int64_t>(bytes.size());
    return StartsAsZip(bytes) ? ReadBookRecords(bytes, file, site_base)
                              : ReadCsvRecords(bytes, file, site_base);
}

// The value of name= in a query, up to the next &.
std::optional<std::string_view> QueryValue(std::string_view query, std::string_view name) {
    for (size_t at = query.find(name); at != std::string_view::npos;
         at = query.find(name, at + 1)) {
        if (at == 0 || query[at - 1] == '&' || query[at - 1] == '?') {
            std::string_view value = query.substr(at + name.size());
            return value.substr(0, value.find('&'));
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<EntryIdentity> IdentityInAddress(std::string_view page_address) {
    const size_t path = page_address.find(kDetailPath);
    if (path == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view query = page_address.substr(path + kDetailPath.size() - 1);
    const std::optional<std::string_view> office = QueryValue(query, "office_serial=");
    const std::optional<std::string_view> serial = QueryValue(query, "serial=");
    if (!office || !serial || office->empty() || serial->empty()) {
        return std::nullopt;
    }
    return EntryIdentity{std::string(*office), std::string(*serial)};
}

Result<PreviousFile> ReadPreviousFile(const std::string& path, const std::string& site_base) {
    std::string bytes;
    if (Status loaded = LoadText(path, bytes); !loaded.ok()) {
        return loaded.error();
    }
    PreviousFile file;
    file.path = path;
    if (Status read = ReadRecords(bytes, file, site_base); !read.ok()) {
        return read.error();
    }
    return file;
}

Result<std::vector<PreviousRecord>> ReadRecordsUpTo(const std::string& path, std::int64_t length,
                                                    const std::string& site_base) {
    std::string bytes;
    if (Status loaded = LoadText(path, bytes); !loaded.ok()) {
        return loaded.error();
    }
    PreviousFile file;
    file.path = path;
    const auto kept = static_cast<size_t>(std::max<std::int64_t>(length, 0));
    if (Status read = ReadRecords(std::string_view(bytes).substr(0, kept), file, site_base);
        !read.ok()) {
        return read.error();
    }
    return std::move(file.records);
}

bool IsResultFileOf(const std::string& path, const std::string& site_base) {
    // A CSV's header line fits in its first bytes many times over; a file
    // that does not start with one is refused without reading it whole.
    constexpr size_t kHeaderReach = 64 * 1024;
    std::string start;
    if (!LoadTextStart(path, kHeaderReach, start).ok()) {
        return false;
    }
    if (!StartsAsZip(start)) {
        CsvRows rows(WithoutByteOrderMark(start));
        if (!ReadCsvHeader(rows)) {
            return false;
        }
    }
    const Result<PreviousFile> file = ReadPreviousFile(path, site_base);
    return file.ok() || file.error().kind == ErrorKind::kPreviousUnreadableRows;
}

PreviousRows::PreviousRows(const std::vector<PreviousRecord>& records) {
    for (const PreviousRecord& record : records) {
        rows_[record.identity].records.push_back(&record.values);
    }
}

const Record* PreviousRows::Take(const EntryIdentity& identity) {
    const auto found = rows_.find(identity);
    if (found == rows_.end() || found->second.taken == found->second.records.size()) {
        return nullptr;
    }
    Rows& rows = found->second;
    return rows.records[rows.taken++];
}

int PreviousRows::TakeFor(std::span<const PreviousRecord> listed) {
    int found = 0;
    for (const PreviousRecord& record : listed) {
        found += Take(record.identity) != nullptr ? 1 : 0;
    }
    return found;
}

}  // namespace palvenor
