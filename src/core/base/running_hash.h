// A 64-bit FNV-1a hash that takes its bytes piece by piece, so that a file's
// hash grows with the file as it is written and a prefix can be checked
// while the file is read once.
#pragma once

#include <cstdint>
#include <string_view>

namespace palvenor {

class RunningHash {
public:
    static constexpr std::uint64_t kStart = 0xcbf29ce484222325ULL;

    explicit RunningHash(std::uint64_t value = kStart) : value_(value) {}

    void Add(std::string_view bytes) {
        for (const char byte : bytes) {
            value_ = (value_ ^ static_cast<unsigned char>(byte)) * kPrime;
        }
    }
    std::uint64_t value() const { return value_; }

private:
    static constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    std::uint64_t value_;
};

}  // namespace palvenor
