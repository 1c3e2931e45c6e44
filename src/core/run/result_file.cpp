#include "core/run/result_file.h"

#include <cerrno>
#include <string_view>
#include <vector>

#include "core/system/durable_file.h"
#include "core/system/file_system.h"
#include "core/text/cp932.h"

namespace palvenor {

namespace {

// A double quote inside a value is doubled so that the field stays one field.
void AppendQuoted(std::string& line, std::string_view value) {
    line += '"';
    for (size_t quote = value.find('"'); quote != std::string_view::npos; quote = value.find('"')) {
        line.append(value.substr(0, quote + 1));
        line += '"';
        value.remove_prefix(quote + 1);
    }
    line.append(value);
    line += '"';
}

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The bytes of a line, without its line break.
std::string HeaderLine(CsvText text, std::span<const std::string> names) {
    std::string line = text == CsvText::kUtf8 ? kByteOrderMark : "";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        AppendQuoted(line, text == CsvText::kUtf8 ? names[i] : Utf8ToCp932(names[i]));
    }
    return line;
}

std::vector<std::string> RecordColumnNames() {
    return {ColumnNames.begin(), ColumnNames.end()};
}

// Whether the stream's first length bytes hash to hash; reads them.
bool StartsWith(std::FILE* file, std::int64_t length, std::uint64_t hash) {
    RunningHash read;
    char buffer[64 * 1024];
    for (std::int64_t left = length; left > 0;) {
        const size_t want = left < static_cast<std::int64_t>(sizeof buffer)
                                ? static_cast<size_t>(left)
                                : sizeof buffer;
        const size_t got = std::fread(buffer, 1, want, file);
        if (got == 0) {
            return false;
        }
        read.Add({buffer, got});
        left -= static_cast<std::int64_t>(got);
    }
    return read.value() == hash;
}

}  // namespace

CsvText CsvTextOf(FileForm form) {
    return form == FileForm::kShiftJisCsv ? CsvText::kCp932 : CsvText::kUtf8;
}

// Whoever cares how the file ended closes it first and asks.
ResultFile::~ResultFile() {
    static_cast<void>(Close());
}

Status ResultFile::Open(const std::string& path, CsvText text) {
    static_cast<void>(Close());
    path_ = path;
    text_ = text;
    // Binary mode: the CR LF is written explicitly, whatever the platform.
    file_ = OpenStream(path, "wb");
    length_ = 0;
    hash_ = RunningHash();
    if (file_ == nullptr) {
        return FileError(errno, path);
    }
    return {};
}

// The file is read again here, on the handle that cuts it: whatever was
// checked before it was opened, only these bytes may be kept.
Status ResultFile::Continue(const std::string& path, CsvText text, std::int64_t length,
                            std::uint64_t hash) {
    static_cast<void>(Close());
    path_ = path;
    text_ = text;
    file_ = OpenStream(path, "r+b");
    length_ = length;
    hash_ = RunningHash(hash);
    if (file_ == nullptr) {
        return FileError(errno, path);
    }
    if (!StartsWith(file_, length, hash)) {
        static_cast<void>(Close());
        return Error{ErrorKind::kOutputChanged, path, {}};
    }
    return CutStreamTo(file_, length, path);
}

Status ResultFile::MakeDurable() {
    if (file_ == nullptr) {
        return FileError(EBADF, path_);
    }
    return palvenor::MakeDurable(file_, path_);
}

Status ResultFile::WriteHeader() {
    return WriteHeader(RecordColumnNames());
}

Status ResultFile::WriteHeader(std::span<const std::string> names) {
    return WriteLine(HeaderLine(text_, names));
}

Status ResultFile::WriteRecord(const Record& values) {
    return WriteFields(values);
}

// Every field is followed by a comma, the last one too: files in use end
// their record lines so.
Status ResultFile::WriteFields(std::span<const std::string> values) {
    line_.clear();
    for (const std::string& value : values) {
        if (text_ == CsvText::kCp932) {
            Utf8ToCp932(value, value_);
            AppendQuoted(line_, value_);
        } else {
            AppendQuoted(line_, value);
        }
        line_ += ',';
    }
    return WriteLine(line_);
}

Status ResultFile::WriteLine(const std::string& line) {
    if (file_ == nullptr) {
        return FileError(EBADF, path_);
    }
    // Each line goes to the system as it is written, so that a failed write
    // is told at the record it concerns and a killed process loses nothing.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() ||
        std::fwrite("\r\n", 1, 2, file_) != 2 || std::fflush(file_) != 0) {
        return FileError(errno, path_);
    }
    length_ += static_cast<std::int64_t>(line.size()) + 2;
    hash_.Add(line);
    hash_.Add("\r\n");
    return {};
}

Status ResultFile::Close() {
    if (file_ == nullptr) {
        return {};
    }
    Status status;
    if (std::fflush(file_) != 0) {
        status = FileError(errno, path_);
    }
    if (std::fclose(file_) != 0 && status.ok()) {
        status = FileError(errno, path_);
    }
    file_ = nullptr;
    return status;
}

}  // namespace palvenor
