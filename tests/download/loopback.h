// Test helpers that stay on this machine: a web server on 127.0.0.1, ports
// that refuse or ignore connections, a private folder and environment changes
// that are undone at the end of a test.
#pragma once

#include <httplib.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace palvenor::test {

// An HTTP server on 127.0.0.1 on a port the system picks, keeping a
// connection for up to 100 requests as common servers do. Routes are added
// through http() before Start().
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& http() { return server_; }
    // Returns once the server takes connections (false if it did not in time).
    bool Start();
    void Stop();
    std::string Url(const std::string& path) const;
    // Connections accepted so far.
    int Connections() const { return connections_; }

private:
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    std::atomic<int> connections_{0};
};

// A socket bound to a port of 127.0.0.1, listening or not. Bound but not
// listening, connections to it are refused; listening, the system completes
// them but nobody ever answers.
class HeldPort {
public:
    explicit HeldPort(bool listen);
    ~HeldPort();
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path) const;

private:
    int fd_ = -1;
    int port_ = -1;
};

// A fresh folder under the temporary folder, removed with its content.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Sets (or, with nullptr, removes) one environment variable until destroyed.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// nullopt when the file does not exist.
std::optional<std::string> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

}  // namespace palvenor::test
