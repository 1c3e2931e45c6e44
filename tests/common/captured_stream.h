// A stdio stream whose output a test reads back: a temporary file, since
// memory streams are not on every system.
#pragma once

#include <cstdio>
#include <string>

namespace palvenor::test {

class CapturedStream {
public:
    CapturedStream() : file_(std::tmpfile()) {}
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;
    ~CapturedStream() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }

    std::FILE* get() const { return file_; }

    // Everything written so far.
    std::string Text() const {
        std::string text;
        if (file_ == nullptr) {
            return text;
        }
        std::fflush(file_);
        const long end = std::ftell(file_);
        std::rewind(file_);
        text.resize(end > 0 ? static_cast<size_t>(end) : 0);
        text.resize(std::fread(text.data(), 1, text.size(), file_));
        std::fseek(file_, 0, SEEK_END);
        return text;
    }

private:
    std::FILE* file_;
};

}  // namespace palvenor::test
