#include "ui/box_text.h"

#include <string_view>

#include "core/text/utf8.h"

namespace palvenor::ui {
namespace {

bool IsSpace(char32_t cp) {
    return cp == U' ' || cp == U'\t' || cp == U'\n' || cp == U'\r' || cp == U'\u3000';
}

// A line may end after it.
bool IsBreakAfter(char32_t cp) {
    return cp == U'/' || cp == U'\\' || cp == U'、' || cp == U'。';
}

// The run (no space in it) as pieces of at most `columns`, a line break
// between them.
std::string BreakRun(std::string_view run, int columns) {
    std::string broken;
    size_t piece = 0;        // where the piece being filled begins
    size_t last_break = 0;   // the end of its last break opportunity; 0: none
    int width = 0;           // its columns so far
    int width_at_break = 0;  // the columns up to that opportunity
    for (size_t at = 0; at < run.size();) {
        const size_t length = Utf8CharLength(run, at);
        const char32_t cp = Utf8CodePoint(run, at, length);
        const int char_columns = CharColumns(cp);
        while (width + char_columns > columns && at > piece) {
            const size_t end = last_break > piece ? last_break : at;
            broken.append(run.substr(piece, end - piece)).push_back('\n');
            width = end == at ? 0 : width - width_at_break;
            piece = end;
            last_break = 0;
        }
        width += char_columns;
        at += length;
        if (IsBreakAfter(cp)) {
            last_break = at;
            width_at_break = width;
        }
    }
    return broken.append(run.substr(piece));
}

}  // namespace

std::string WrapLongRuns(const std::string& text, int columns) {
    std::string wrapped;
    size_t run = 0;  // where the run without a space begins
    for (size_t at = 0; at <= text.size();) {
        const size_t length = at < text.size() ? Utf8CharLength(text, at) : 0;
        if (at == text.size() || IsSpace(Utf8CodePoint(text, at, length))) {
            wrapped += BreakRun(std::string_view(text).substr(run, at - run), columns);
            wrapped.append(text, at, length);
            run = at + length;
            if (length == 0) {
                break;
            }
        }
        at += length;
    }
    return wrapped;
}

}  // namespace palvenor::ui
