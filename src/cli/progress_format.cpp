/*
 * Builds the progress line from a ProgressState without touching a stream or a clock.
 * EstimateRemaining works out the time left, StatusLine joins it to the area's position, name and
 * counter, and FitToWidth cuts the result to the terminal's columns.
 */
#include "cli/progress_format.h"

#include <algorithm>
#include <cstdio>

#include "cli/cli_texts.h"
#include "core/base/messages.h"
#include "core/config/areas.h"
#include "core/text/utf8.h"

namespace palvenor::cli {

namespace {

// An announced count of -1 or 0 gives no share, which also avoids dividing by zero; more entries
// done than announced still make one whole area.
double AreaShareDone(const ProgressState& state) {
    if (!state.counted || state.entries_announced <= 0) {
        return 0.0;
    }
    return std::min(1.0, static_cast<double>(state.entries_done) / state.entries_announced);
}

}  // namespace

std::string CounterText(int done, int total) {
    std::string counter = std::to_string(done);
    counter += '/';
    counter += std::to_string(total);
    counter += msg::kCountSuffix;
    return counter;
}

std::optional<std::chrono::seconds> EstimateRemaining(std::chrono::steady_clock::duration elapsed,
                                                      const ProgressState& state) {
    if (state.area_count <= 0 || state.area_position <= 0) {
        return std::nullopt;
    }
    // With 5 areas, the second in work and 10 of its 25 entries done, the share is (1 + 0.4) / 5 =
    // 0.28; after 28 seconds, 72 are left.
    const double done =
        (state.area_position - 1 + AreaShareDone(state)) / static_cast<double>(state.area_count);
    if (done <= 0.0) {
        return std::nullopt;
    }
    const double elapsed_sec = std::chrono::duration<double>(elapsed).count();
    const double left = elapsed_sec * (1.0 - done) / done;
    // The cast cuts the fraction off, so adding 0.5 rounds to the nearest second.
    return std::chrono::seconds(static_cast<long long>(left + 0.5));
}

std::string FormatDuration(std::chrono::seconds duration) {
    const long long total = std::max<long long>(0, duration.count());
    char buffer[48];
    // From an hour up the seconds are dropped: 3930 gives 1時間05分.
    if (total >= 3600) {
        std::snprintf(buffer, sizeof(buffer), "%lld時間%02lld分", total / 3600, total % 3600 / 60);
    } else if (total >= 60) {
        std::snprintf(buffer, sizeof(buffer), "%lld分%02lld秒", total / 60, total % 60);
    } else {
        std::snprintf(buffer, sizeof(buffer), "%lld秒", total);
    }
    return buffer;
}

std::string StatusLine(const ProgressState& state, std::optional<std::chrono::seconds> remaining) {
    // Built by appending: GCC 12 at -O3 misreads "[" + std::string as overlapping copies.
    std::string line = "[";
    line += std::to_string(state.area_position);
    line += '/';
    line += std::to_string(state.area_count);
    line += ']';
    // An index outside the list, such as the initial -1, leaves the name out instead of reading
    // beyond AreaNames.
    if (state.area_index >= 0 && state.area_index < kAreaCount) {
        line += ' ';
        line += AreaNames[state.area_index];
    }
    line += ' ';
    // A stopping run shows neither counter nor time left, even when remaining is given.
    if (state.stopping) {
        line += text::kStopping;
        return line;
    }
    line +=
        state.counted ? CounterText(state.entries_done, state.entries_announced) : msg::kFetching;
    if (remaining) {
        line += ' ';
        line += text::kRemaining;
        line += FormatDuration(*remaining);
    }
    return line;
}

int DisplayWidth(std::string_view text) {
    int width = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8CharLength(text, at);
        width += CharColumns(Utf8CodePoint(text, at, length));
        at += length;
    }
    return width;
}

std::string FitToWidth(std::string_view text, int columns) {
    int width = 0;
    size_t at = 0;
    while (at < text.size()) {
        const size_t length = Utf8CharLength(text, at);
        const int char_width = CharColumns(Utf8CodePoint(text, at, length));
        // A two-column character that would pass the limit is left out whole, so the result can
        // end one column short.
        if (width + char_width > columns) {
            break;
        }
        width += char_width;
        at += length;
    }
    return std::string(text.substr(0, at));
}

}  // namespace palvenor::cli
