// The CSV result file: code page 932, CR LF, every field quoted.
#pragma once

#include <array>
#include <cstdio>
#include <string>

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

    // Creates or truncates the file. False when it cannot be opened.
    bool Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }

    // Each returns false when nothing could be written (file not open, or the
    // write failed); a failed write is also remembered in WriteFailed().
    bool WriteHeader();
    bool WriteRecord(const Record& values);

    // Flushes and closes; false when the flush or close failed. Closing a file
    // that is not open succeeds and does nothing.
    bool Close();

    bool WriteFailed() const { return write_failed_; }

    // The bytes of one line, without the line break (exposed for tests and
    // benchmarks).
    static std::string HeaderLine();
    static std::string RecordLine(const Record& values);

private:
    bool WriteLine(const std::string& line);

    std::FILE* file_ = nullptr;
    bool write_failed_ = false;
};

}  // namespace palvenor
