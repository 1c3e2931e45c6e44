// The CSV a run writes and its journal follows: CR LF, every field quoted,
// in one of two texts. The Shift-JIS form is the file itself in code page
// 932; the UTF-8 form is the file itself behind a byte order mark; the
// Excel book's records go to such a UTF-8 file beside the journal, and the
// book is made of it when the run ends (excel_book.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "core/base/result.h"
#include "core/base/running_hash.h"
#include "core/config/output_name.h"
#include "core/site/record.h"

namespace palvenor {

// The text a form's CSV is written in.
enum class CsvText { kCp932, kUtf8 };
CsvText CsvTextOf(FileForm form);

class ResultFile {
public:
    ResultFile() = default;
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;
    ~ResultFile();

    // Creates or truncates the file.
    Status Open(const std::string& path, CsvText text = CsvText::kCp932);
    // Opens an existing file to go on writing after its first length bytes,
    // whose hash is given; what follows them is cut off.
    Status Continue(const std::string& path, CsvText text, std::int64_t length, std::uint64_t hash);

    // Each fails when nothing could be written: the file is not open, or the
    // write failed. The UTF-8 text's header line starts with the byte order
    // mark. Values are UTF-8 (Record).
    Status WriteHeader();
    Status WriteRecord(const Record& values);
    // The same for a file of other columns: a header line of these names,
    // and a line of values as a record's.
    Status WriteHeader(std::span<const std::string> names);
    Status WriteFields(std::span<const std::string> values);

    // What the file holds so far: its length and the hash of its bytes.
    std::int64_t length() const { return length_; }
    std::uint64_t hash() const { return hash_.value(); }

    // Waits until the system has put the written bytes on the disk.
    Status MakeDurable();

    // Flushes and closes. Closing a file that is not open succeeds and does
    // nothing.
    Status Close();

private:
    Status WriteLine(const std::string& line);

    std::FILE* file_ = nullptr;
    std::string path_;
    CsvText text_ = CsvText::kCp932;
    std::string line_;   // the line in work, its buffer reused
    std::string value_;  // a value in code page 932, its buffer reused
    std::int64_t length_ = 0;
    RunningHash hash_;
};

}  // namespace palvenor
