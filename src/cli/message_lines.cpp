/*
 * Splits a message at its newlines and prints each piece through PrintFormat behind the program's
 * name.
 */
#include "cli/message_lines.h"

#include <string_view>

#include "cli/cli_texts.h"
#include "cli/console.h"

namespace palvenor::cli {

void PrintMessage(std::FILE* stream, const std::string& text) {
    std::string_view rest = text;
    while (true) {
        const size_t newline = rest.find('\n');
        // npos as the length takes all that is left; an empty text still prints one prefixed line.
        const std::string_view line = rest.substr(0, newline);
        PrintFormat(stream, "%s: %.*s\n", text::kProgramName, static_cast<int>(line.size()),
                    line.data());
        if (newline == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(newline + 1);
    }
}

}  // namespace palvenor::cli
