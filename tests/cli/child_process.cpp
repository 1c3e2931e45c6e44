/*
 * Starts a program with fork and execve and collects its exit code within a time limit. The
 * constructor prepares arguments, environment and output files before forking; Wait polls for the
 * end and kills the child when time runs out, and the destructor kills and reaps one that was
 * never waited for. Signal, Wait and the destructor share exit_code_, which, once set, means the
 * child has been reaped.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace palvenor::test {

namespace {

// The pointers borrow from texts, which must outlive them; the closing null is how execve finds
// the end of the list.
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const std::string& text : texts) {
        pointers.push_back(const_cast<char*>(text.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

int ExitCodeOf(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // A child ended by SIGKILL (9) gives 128 + 9 = 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, const std::string& folder,
                           const std::string& stdout_path, const std::string& stderr_path) {
    // Everything the child needs is prepared here: between fork and exec only
    // async-signal-safe calls are allowed, and the test process has threads.
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> envp = Pointers(env);
    const int out = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out >= 0 && err >= 0 && in >= 0) {
        pid_ = fork();
        if (pid_ == 0) {
            // dup2 does not copy the close-on-exec flag, so 0, 1 and 2 stay open in the new
            // program while the original descriptors close.
            if (chdir(folder.c_str()) != 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
                dup2(err, 2) < 0) {
                _exit(126);
            }
            execve(args[0], args.data(), envp.data());
            // Reached when execve fails. _exit skips the exit handlers and stdio buffers copied
            // from the test process.
            _exit(127);
        }
    }
    for (int fd : {out, err, in}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !exit_code_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool ChildProcess::Signal(int signal_number) {
    // After reaping, the system may give the pid to another process, so no signal is sent then.
    return pid_ > 0 && !exit_code_ && kill(pid_, signal_number) == 0;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0 || exit_code_) {
        return exit_code_;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exit_code_ = ExitCodeOf(status);
            return exit_code_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    // The code is stored although this call returns nullopt, so a later Wait returns it at once.
    exit_code_ = ExitCodeOf(status);
    return std::nullopt;
}

std::vector<std::string> CleanEnvironment() {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // rfind with position 0 tests for the prefix alone.
        if (text.rfind("PALVENOR_", 0) != 0) {
            env.push_back(text);
        }
    }
    return env;
}

}  // namespace palvenor::test
