/*
 * Runs LineSplitter over a whole text, so the lines reach the vector or callback as views into
 * content.
 */
#include "core/text/lines.h"

#include <cstdint>
#include <cstring>

namespace palvenor {

namespace line_detail {

size_t FindByteUpToCr(std::string_view text, size_t at) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    for (; at + sizeof(uint64_t) <= text.size(); at += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, text.data() + at, sizeof word);
        // Subtracting 14 from a byte sets its high bit if the byte is below 14, but also for some
        // large ones (0x90 - 0x0E = 0x82); ~word drops those.
        const uint64_t mask = (word - kOnes * ('\r' + 1)) & ~word & kHighBits;
        if (mask != 0) {
            return at + static_cast<size_t>(__builtin_ctzll(mask)) / 8;
        }
    }
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and end
    // the scan early.
    while (at < text.size() && static_cast<unsigned char>(text[at]) > '\r') {
        ++at;
    }
    return at;
}

}  // namespace line_detail

void SplitLineViews(std::string_view content, std::vector<std::string_view>& lines) {
    lines.clear();
    auto add = [&lines](std::string_view line) { lines.push_back(line); };
    LineSplitter<decltype(add)>::SplitWhole(content, add);
}

void ForEachLineOf(std::string_view content, const std::function<void(std::string_view)>& on_line) {
    LineSplitter<const std::function<void(std::string_view)>>::SplitWhole(content, on_line);
}

}  // namespace palvenor
