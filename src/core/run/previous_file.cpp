#include "core/run/previous_file.h"

#include <string>
#include <utility>

#include "core/base/running_hash.h"
#include "core/run/book_reader.h"
#include "core/run/quoted_field.h"
#include "core/site/site.h"
#include "core/system/text_file.h"
#include "core/text/cp932.h"

namespace palvenor {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kZipSignature = "PK\x03\x04";
constexpr std::string_view kDetailPath = "/area/search2.php?";

// One line's fields as the result file writes them: each quoted, each
// followed by a comma except, in the header, the last. False when the line
// is not made so (a line cut short, or one edited into another shape).
bool ReadLineFields(std::string_view text, size_t& at, std::vector<std::string>& fields) {
    fields.clear();
    std::string value;
    while (at < text.size() && text[at] == '"') {
        if (!ReadQuotedField(text, at, value)) {
            return false;
        }
        fields.push_back(value);
        if (at < text.size() && text[at] == ',') {
            ++at;
        }
    }
    if (text.substr(at).starts_with("\r\n")) {
        at += 2;
        return true;
    }
    return at == text.size();
}

// Past the rest of a line that could not be read.
void SkipLine(std::string_view text, size_t& at) {
    const size_t end = text.find("\r\n", at);
    at = end == std::string_view::npos ? text.size() : end + 2;
}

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

// Every field in UTF-8, whatever the file's text.
void ToUtf8(std::vector<std::string>& fields, FileForm form) {
    if (form != FileForm::kShiftJisCsv) {
        return;
    }
    for (std::string& field : fields) {
        field = Cp932ToUtf8(field);
    }
}

Error NotResultFile(const PreviousFile& file) {
    return Error{ErrorKind::kPreviousNotResultFile, file.path, {}};
}

// The rule every form's rows after the header meet: a row of sixteen fields
// whose address names an entry is a record, any other row an unreadable
// line.
class RecordTaker {
public:
    RecordTaker(PreviousFile& file, const std::string& site_base)
        : file_(file), detail_base_(site_base + std::string(kDetailPath)) {}

    // fields are moved from when they make a record.
    Status TakeRow(std::vector<std::string>& fields) {
        std::optional<EntryIdentity> identity;
        if (fields.size() == static_cast<size_t>(kColumnCount)) {
            identity = IdentityInAddress(fields.back());
        }
        if (!identity) {
            ++file_.unreadable_lines;
            return {};
        }
        if (!fields.back().starts_with(detail_base_)) {
            return Error{ErrorKind::kPreviousOtherSite, file_.path, {}};
        }
        PreviousRecord& record = file_.records.emplace_back();
        std::move(fields.begin(), fields.end(), record.values.begin());
        record.identity = std::move(*identity);
        return {};
    }

private:
    PreviousFile& file_;
    const std::string detail_base_;
};

FileForm CsvFormOf(std::string_view bytes) {
    return bytes.starts_with(kByteOrderMark) ? FileForm::kUtf8Csv : FileForm::kShiftJisCsv;
}

// Whether text starts with a CSV form's header line; at ends past it.
bool ReadCsvHeader(std::string_view text, size_t& at, std::vector<std::string>& fields) {
    const FileForm form = CsvFormOf(text);
    at = form == FileForm::kUtf8Csv ? kByteOrderMark.size() : 0;
    const bool read = ReadLineFields(text, at, fields);
    ToUtf8(fields, form);
    return read && IsHeader(fields);
}

Status ReadCsvRecords(std::string_view text, PreviousFile& file, const std::string& site_base) {
    size_t at = 0;
    std::vector<std::string> fields;
    if (!ReadCsvHeader(text, at, fields)) {
        return NotResultFile(file);
    }
    RecordTaker taker(file, site_base);
    while (at < text.size()) {
        if (!ReadLineFields(text, at, fields)) {
            SkipLine(text, at);
            fields.clear();
        }
        ToUtf8(fields, file.form);
        if (Status taken = taker.TakeRow(fields); !taken.ok()) {
            return taken;
        }
    }
    return {};
}

Status ReadBookRecords(std::string_view book, PreviousFile& file, const std::string& site_base) {
    std::optional<std::vector<BookRow>> rows = FirstSheetRows(book, kColumnCount);
    if (!rows || rows->empty() || !IsHeader(rows->front())) {
        return NotResultFile(file);
    }
    RecordTaker taker(file, site_base);
    for (size_t r = 1; r < rows->size(); ++r) {
        if (Status taken = taker.TakeRow((*rows)[r]); !taken.ok()) {
            return taken;
        }
    }
    return {};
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
    RunningHash hash;
    hash.Add(bytes);
    file.hash = hash.value();
    file.length = static_cast<std::int64_t>(bytes.size());
    const bool book = std::string_view(bytes).starts_with(kZipSignature);
    file.form = book ? FileForm::kXlsx : CsvFormOf(bytes);
    Status read =
        book ? ReadBookRecords(bytes, file, site_base) : ReadCsvRecords(bytes, file, site_base);
    if (!read.ok()) {
        return read.error();
    }
    return file;
}

bool IsResultFileOf(const std::string& path, const std::string& site_base) {
    // A CSV's header line fits in its first bytes many times over; a file
    // that does not start with one is refused without reading it whole.
    constexpr size_t kHeaderReach = 64 * 1024;
    std::string start;
    if (!LoadTextStart(path, kHeaderReach, start).ok()) {
        return false;
    }
    size_t at = 0;
    std::vector<std::string> fields;
    if (!start.starts_with(kZipSignature) && !ReadCsvHeader(start, at, fields)) {
        return false;
    }
    return ReadPreviousFile(path, site_base).ok();
}

}  // namespace palvenor
