// Ctrl-C and its kin act as the window's Cancel: the run stops after the entry
// in work and closes its file. A second one ends the program at once.
// Linux: SIGINT and SIGTERM. Windows: Ctrl-C, Ctrl-Break, and the console
// window closing (or the session ending), which waits for the file to close.
#pragma once

namespace palvenor::cli {

void InstallStopHandlers();
bool StopSignalled();
// The run is over, its file closed and its summary, with how to go on, told:
// a console that is closing may take the process now.
void RunEnded();

}  // namespace palvenor::cli
