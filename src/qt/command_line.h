// What the window answers on the command line before it needs a display:
// --help (-h) and --version.
#pragma once

#include <optional>

namespace palvenor::qt {

// The exit code when the arguments asked for information, which has then
// been printed; nullopt when the window should start.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv);

}  // namespace palvenor::qt
