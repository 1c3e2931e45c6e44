/*
 * Writes the text's bytes unchanged and asks about the terminal through the stream's file
 * descriptor.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include "cli/console.h"

namespace palvenor::cli {

void Print(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

bool IsConsole(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

int ConsoleColumns(std::FILE* stream) {
    winsize size{};
    // Fails when the stream is a file or pipe, which gives 0.
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0) {
        return size.ws_col;
    }
    return 0;
}

}  // namespace palvenor::cli
