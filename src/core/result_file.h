// The CSV result file: code page 932, CR LF, every field quoted.
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "core/result.h"

namespace palvenor {

inline constexpr int kColumnCount = 16;
using Record = std::array<std::string, kColumnCount>;

// Header names, UTF-8, in column order.
extern const std::array<const char*, kColumnCount> ColumnNames;

class ResultFile {
public:
    ResultFile() = default;
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;
    ~ResultFile();

    // Creates or truncates the file.
    Status Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }

    // Each fails when nothing could be written: the file is not open, or the
    // write failed.
    Status WriteHeader();
    Status WriteRecord(const Record& values);

    // Flushes and closes. Closing a file that is not open succeeds and does
    // nothing.
    Status Close();

    // The bytes of one line, without the line break (exposed for tests and
    // benchmarks).
    static std::string HeaderLine();
    static std::string RecordLine(const Record& values);

private:
    Status WriteLine(const std::string& line);

    std::FILE* file_ = nullptr;
    std::string path_;
};

}  // namespace palvenor
