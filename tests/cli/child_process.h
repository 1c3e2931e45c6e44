// Runs a program as a child process with its own environment, folder and
// output files, and waits for it no longer than asked.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace palvenor::test {

class ChildProcess {
public:
    // argv[0] is the program's path. env replaces the whole environment.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& folder, const std::string& stdout_path,
                 const std::string& stderr_path);
    ~ChildProcess();  // kills a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    bool Signal(int signal_number);
    // The exit code (128 + the signal when one ended it), or nullopt when the
    // child was still running after timeout; it is then killed.
    std::optional<int> Wait(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    std::optional<int> exit_code_;
};

// The environment of this process without the program's own variables, so
// that nothing from the developer's shell leaks into a test.
std::vector<std::string> CleanEnvironment();

}  // namespace palvenor::test
