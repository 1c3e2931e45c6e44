/*
 * Formats printf-style arguments into a string sized to fit and hands it to the platform's Print.
 */
#include <cstdarg>
#include <string>

#include "cli/console.h"

namespace palvenor::cli {

void PrintFormat(std::FILE* stream, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    // The measuring pass uses up arguments, so the writing pass needs its own copy.
    std::va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    if (length > 0) {
        std::string text(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, again);
        text.pop_back();
        Print(stream, text);
    }
    va_end(again);
}

}  // namespace palvenor::cli
