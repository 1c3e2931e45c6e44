// Ctrl-C and SIGTERM act as the window's Cancel: the run stops after the entry
// in work and closes its file. A second signal ends the program at once.
#pragma once

namespace palvenor::cli {

void InstallStopHandlers();
bool StopSignalled();

}  // namespace palvenor::cli
