// The palvenor-standin program: prints its address once it listens, serves,
// and ends cleanly on SIGTERM; prints a later month's changes.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "standin/change_lines.h"
#include "standin/directory.h"

namespace palvenor::standin {
namespace {

// Starts the program in a child process and collects its standard output through a pipe whose read
// end this object owns. FirstLine takes the address line, Output takes whatever comes after it,
// and Terminate or Wait collects the exit status. Output also works once the child has ended,
// because the pipe keeps unread bytes. A child that was not collected is killed by the destructor,
// so a failed assertion leaves no server running.
class Program {
public:
    explicit Program(std::vector<std::string> args) {
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            // The pointers refer to the strings in args, which the constructor takes by value, so
            // they are writable and stay valid until execv replaces the process.
            std::vector<char*> argv{const_cast<char*>(PALVENOR_STANDIN_PROGRAM)};
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails. The child is then still a copy of the test process,
            // and _exit ends it without running that process's exit handlers or flushing its
            // copied buffers a second time.
            _exit(127);
        }
        // The parent must give up its own write end. While it stayed open, the pipe would never
        // report end of file, and Output would sit out its 10 s after the child had ended.
        close(out[1]);
        out_ = out[0];
    }
    ~Program() {
        // A collected pid may already belong to another process, so the signal goes only to a
        // child still waiting to be reaped.
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) {
            close(out_);
        }
    }

    // The first line of standard output, waiting at most 10 s.
    std::string FirstLine() {
        std::string line;
        char c = 0;
        pollfd fd{out_, POLLIN, 0};
        // Reading single bytes leaves everything behind the newline in the pipe for Output. The
        // poll timeout starts anew for each byte; a timeout, a closed pipe or 200 characters end
        // the line early, and the caller gets what has arrived so far.
        while (line.size() < 200 && poll(&fd, 1, 10000) == 1 && read(out_, &c, 1) == 1 &&
               c != '\n') {
            line += c;
        }
        return line;
    }

    // All of standard output until it closes, waiting at most 10 s for each piece.
    std::string Output() {
        std::string text;
        char buffer[4096];
        pollfd fd{out_, POLLIN, 0};
        ssize_t got = 0;
        // When the child closes its end, poll still reports the descriptor as ready and read
        // returns 0, which ends the loop without a timeout. The size limit of 1 MiB is tested
        // before each read.
        while (text.size() < (1 << 20) && poll(&fd, 1, 10000) == 1 &&
               (got = read(out_, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<size_t>(got));
        }
        return text;
    }

    // Exit status after SIGTERM, or -1 when it did not end within 5 s.
    int Terminate() {
        kill(pid_, SIGTERM);
        return Wait();
    }
    int Wait() {
        // 500 rounds of 10 ms make the 5 s. With WNOHANG, waitpid returns 0 while the child is
        // still running.
        for (int i = 0; i < 500; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                // Death by a signal is kept apart from a normal exit: an unhandled SIGTERM, signal
                // 15, gives 143, so a test that expects 0 proves the program ended by itself.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool reaped_ = false;
};

TEST(StandinProgram, PrintsItsAddressServesAndEndsOnSigterm) {
    Program program({"--port", "0", "--scale", "full"});
    const std::string base = program.FirstLine();
    ASSERT_TRUE(base.starts_with("http://127.0.0.1:")) << base;
    httplib::Client client(base);
    client.set_connection_timeout(5);
    const auto res = client.Get(ResultListTarget(12));
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find(std::to_string(DirectoryFor(Scale::Full).AreaSize(12)) + "</span>件"),
              std::string::npos);
    EXPECT_EQ(program.Terminate(), 0);
}

// Benchmarks count the pages a run fetched here, not by the run's own word.
TEST(StandinProgram, CountsTheRequestsItAnsweredWhenAsked) {
    // The run without the flag shows that nothing is printed after the address unless it is asked
    // for.
    for (const bool counting : {true, false}) {
        SCOPED_TRACE(counting);
        std::vector<std::string> args{"--port", "0"};
        if (counting) {
            args.push_back("--count-requests");
        }
        Program program(args);
        const std::string base = program.FirstLine();
        ASSERT_TRUE(base.starts_with("http://127.0.0.1:")) << base;
        httplib::Client client(base);
        client.set_connection_timeout(5);
        // The third target is no page of the directory, yet it counts too, which makes the total
        // 3. Only the arrival of an answer is checked here, not its status.
        for (const std::string& target :
             {ResultListTarget(3), ResultListTarget(4), std::string("/none")}) {
            ASSERT_TRUE(client.Get(target));
        }
        EXPECT_EQ(program.Terminate(), 0);
        EXPECT_EQ(program.Output(), counting ? "requests 3\n" : "");
    }
}

TEST(StandinProgram, MakesACertificateAndServesTlsWithIt) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/standin-program-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern, cert = dir + "/c.pem", key = dir + "/k.pem";
    EXPECT_EQ(Program({"--make-cert", cert, key}).Wait(), 0);
    Program program({"--tls", cert, key});
    EXPECT_TRUE(program.FirstLine().starts_with("https://127.0.0.1:"));
    EXPECT_EQ(program.Terminate(), 0);
    std::filesystem::remove_all(dir);
}

TEST(StandinProgram, PlaysALinkThatClosesEveryConnection) {
    Program program({"--rtt-ms", "60", "--no-keep-alive", "--idle-drop-ms", "1000"});
    const std::string base = program.FirstLine();
    ASSERT_TRUE(base.starts_with("http://127.0.0.1:")) << base;
    httplib::Client client(base);
    // The client offers to keep the connection, so the "close" in the answer is the server's
    // decision.
    client.set_keep_alive(true);
    client.set_connection_timeout(5);
    const auto start = std::chrono::steady_clock::now();
    const auto res = client.Get(ResultListTarget(12));
    ASSERT_TRUE(res);
    // 120 ms is twice the round trip of 60 ms. The clock starts before Get, so opening the
    // connection is part of the measured time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
    EXPECT_EQ(res->get_header_value("Connection"), "close");
    EXPECT_EQ(program.Terminate(), 0);
}

// Tests of later runs take the expected changes from these lines, so they
// must be the in-process list, line for line.
TEST(StandinProgram, PrintsTheChangesOfAMonth) {
    const struct {
        const char* scale;
        Scale value;
        int revision;
    } kCases[] = {{"small", Scale::Small, 1}, {"small", Scale::Small, 2}, {"full", Scale::Full, 2}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.scale) + " " + std::to_string(c.revision));
        std::string expected;
        for (const DirectoryChange& change : DirectoryFor(c.value, c.revision).Changes()) {
            expected += ChangeLine(change) + "\n";
        }
        Program program({"--revision-changes", std::to_string(c.revision), "--scale", c.scale});
        // Output has to come before Wait: a list larger than the pipe's buffer would block the
        // child in its write, and Wait would give up after 5 s.
        const std::string printed = program.Output();
        EXPECT_EQ(program.Wait(), 0);
        // Without this, two empty texts would pass as equal.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(printed, expected);
    }
}

TEST(StandinProgram, ServesALaterMonth) {
    const Directory& later = DirectoryFor(Scale::Small, 1);
    const auto added = std::find_if(later.Changes().begin(), later.Changes().end(),
                                    [](const auto& c) { return c.kind == ChangeKind::Added; });
    ASSERT_NE(added, later.Changes().end());
    // No scale is given, so the comparison with the small directory also holds the program to that
    // default.
    Program program({"--revision", "1"});
    const std::string base = program.FirstLine();
    ASSERT_TRUE(base.starts_with("http://127.0.0.1:")) << base;
    httplib::Client client(base);
    client.set_connection_timeout(5);
    const auto list = client.Get(ResultListTarget(added->area));
    ASSERT_TRUE(list);
    EXPECT_NE(list->body.find(std::to_string(later.AreaSize(added->area)) + "</span>件"),
              std::string::npos);
    EXPECT_NE(list->body.find("value=\"" + added->serial + "\""), std::string::npos);
    const auto detail = client.Get(DetailTarget(*later.Find(added->office_serial, added->serial)));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->status, 200);
    EXPECT_EQ(program.Terminate(), 0);
}

TEST(StandinProgram, RejectsUnknownArguments) {
    const std::vector<std::vector<std::string>> cases = {
        {"--scale=full"},
        {"--port"},
        {"--bogus"},
        {"--rtt-ms"},
        {"--rtt-ms", "-1"},
        {"--idle-drop-ms", "soon"},
        {"--revision"},
        {"--revision", "101"},
        {"--revision-changes", "0"},
        {"--revision-changes", "next"},
    };
    for (const auto& bad : cases) {
        // Status 2 differs from the 127 of a program that could not be started. Arguments accepted
        // by mistake would leave a server running, and Wait would return -1.
        EXPECT_EQ(Program(bad).Wait(), 2) << bad.front();
    }
}

}  // namespace
}  // namespace palvenor::standin
