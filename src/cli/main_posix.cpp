/*
 * Passes RunCli the arguments after argv[0]; its result is the exit code.
 */
#include "cli/cli_app.h"

int main(int argc, char** argv) {
    return palvenor::cli::RunCli({argv + 1, argv + argc});
}
