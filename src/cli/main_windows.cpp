// The arguments come as UTF-16, so that Japanese area names and paths arrive
// whole whatever the system's code page.
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "core/text/wide_text.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(palvenor::Narrow(argv[i]));
    }
    return palvenor::cli::RunCli(args);
}
