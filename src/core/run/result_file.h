// The CSV result file: code page 932, CR LF, every field quoted.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/base/result.h"
#include "core/base/running_hash.h"
#include "core/site/record.h"

namespace palvenor {

class ResultFile {
public:
    ResultFile() = default;
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;
    ~ResultFile();

    // Creates or truncates the file.
    Status Open(const std::string& path);
    // Opens an existing file to go on writing after its first length bytes,
    // whose hash is given; what follows them is cut off.
    Status Continue(const std::string& path, std::int64_t length, std::uint64_t hash);

    // Each fails when nothing could be written: the file is not open, or the
    // write failed.
    Status WriteHeader();
    Status WriteRecord(const Record& values);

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
    std::int64_t length_ = 0;
    RunningHash hash_;
};

}  // namespace palvenor
