// Where the lines of a text end: the one rule every page, file and journal
// read by the engine goes by.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace palvenor {

// Splits loaded file content into lines at CR LF, lone LF and lone CR, as
// views into content, valid while content is. A final break adds no line;
// splitting stops at the first NUL byte.
void SplitLineViews(std::string_view content, std::vector<std::string_view>& lines);

// Gives the lines of content one at a time, as views into it.
void ForEachLineOf(std::string_view content, const std::function<void(std::string_view)>& on_line);

namespace line_detail {
// Index of the first byte at or after at that is at or below CR, the only
// bytes that can end a line or the text (NUL, LF, CR); size when none is.
// Eight bytes are tested at a time: the lowest flag of the mask marks the
// first such byte exactly (a borrow only moves towards higher bytes).
size_t FindByteUpToCr(std::string_view text, size_t at);
}  // namespace line_detail

// The one place that knows where a line ends: CR LF, a lone LF or a lone CR;
// a break at the very end starts no further line; a NUL ends the text. Fed
// in pieces, so that a file can be read line by line without holding it, or
// given a whole text, whose lines are then all views into it.
template <typename OnLine>
class LineSplitter {
public:
    explicit LineSplitter(OnLine& on_line) : on_line_(on_line) {}

    static void SplitWhole(std::string_view text, OnLine& on_line) {
        LineSplitter splitter(on_line);
        const std::string_view rest = splitter.Scan(text);
        if (!rest.empty()) {
            on_line(rest);
        }
    }

    void Feed(std::string_view chunk) {
        if (!ended_) {
            partial_.append(Scan(chunk));
        }
    }

    void Finish() {
        if (!partial_.empty()) {
            on_line_(partial_);
            partial_.clear();
        }
    }

private:
    // Hands over the lines that end in chunk and returns what is left of it:
    // the start of a line that goes on in the next chunk, or the last piece
    // of the text when a NUL ended it.
    std::string_view Scan(std::string_view chunk) {
        size_t start = 0;
        for (size_t i = 0; i < chunk.size() && !ended_; ++i) {
            if (!after_cr_) {
                i = line_detail::FindByteUpToCr(chunk, i);
                if (i == chunk.size()) {
                    break;
                }
            }
            const char c = chunk[i];
            if (after_cr_) {
                after_cr_ = false;
                if (c == '\n') {
                    start = i + 1;
                    continue;
                }
            }
            if (c == '\0') {
                ended_ = true;
                return chunk.substr(start, i - start);
            }
            if (c == '\r' || c == '\n') {
                Emit(chunk.substr(start, i - start));
                after_cr_ = c == '\r';
                start = i + 1;
            }
        }
        return chunk.substr(start);
    }

    void Emit(std::string_view tail) {
        if (partial_.empty()) {
            on_line_(tail);
            return;
        }
        partial_.append(tail);
        on_line_(partial_);
        partial_.clear();
    }

    OnLine& on_line_;
    std::string partial_;
    bool after_cr_ = false;
    bool ended_ = false;
};

}  // namespace palvenor
