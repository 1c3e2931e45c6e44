// Test helpers that stay on this machine: ports that refuse or ignore
// connections (held_port_posix.cpp / held_port_windows.cpp), a private
// folder and environment changes that are undone at the end of a test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace palvenor::test {

// "http://127.0.0.1:PORT" followed by path.
std::string LoopbackUrl(int port, const std::string& path);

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
    std::intptr_t socket_ = -1;  // a descriptor, or a SOCKET on Windows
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
