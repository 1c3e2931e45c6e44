// The command line's whole job, from the arguments to the exit code.
#pragma once

#include <string>
#include <vector>

namespace palvenor::cli {

// args: the arguments after the program name.
int RunCli(const std::vector<std::string>& args);

}  // namespace palvenor::cli
