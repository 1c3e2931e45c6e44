// Deterministic choices: the same seed and salt always give the same throws.
#pragma once

#include <cstdint>
#include <span>

namespace palvenor::standin {

class Dice {
public:
    Dice(uint64_t seed, uint64_t salt) : state_(seed * 0x9E3779B97F4A7C15ULL ^ salt) {}

    // A value in [0, n); 0 when n is 0.
    uint32_t Below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(Next() % n); }
    bool Percent(uint32_t chance) { return Below(100) < chance; }
    template <typename T>
    const T& Pick(std::span<const T> pool) {
        return pool[Below(static_cast<uint32_t>(pool.size()))];
    }

private:
    // splitmix64: cheap, and well mixed even for consecutive seeds.
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    uint64_t state_;
};

}  // namespace palvenor::standin
