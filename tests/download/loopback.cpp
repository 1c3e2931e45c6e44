/*
 * Provides the local resources the download tests lean on: a server, a port held open, a temporary
 * folder and a changed environment variable. Each is tied to an object that releases or restores
 * it in its destructor, so a test that returns early leaves nothing behind. Setting up a port or
 * folder throws on failure, while the server reports failure through the result of Start.
 */
#include "loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "standin/counting_queue.h"

namespace palvenor::test {
namespace {

constexpr char kLoopback[] = "127.0.0.1";

std::string BaseUrl(int port) {
    return "http://" + std::string(kLoopback) + ":" + std::to_string(port);
}

}  // namespace

LoopbackServer::LoopbackServer() {
    server_.set_keep_alive_max_count(100);
    server_.set_tcp_nodelay(true);
    // httplib calls this when it begins to listen and deletes the queue itself, hence the plain
    // new.
    server_.new_task_queue = [this] { return new standin::CountingQueue(connections_); };
}

LoopbackServer::~LoopbackServer() {
    Stop();
}

bool LoopbackServer::Start() {
    // Binding happens before the thread starts, so port_ is final by the time Url can be used.
    port_ = server_.bind_to_any_port(kLoopback);
    if (port_ <= 0) {
        return false;
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // listen_after_bind blocks its own thread and reports nothing back, so readiness is polled
    // every 5 ms for at most 5 seconds.
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return server_.is_running();
}

void LoopbackServer::Stop() {
    server_.stop();
    // Makes a second call harmless, as when the destructor follows an explicit Stop. The join is
    // required, since destroying a thread that is still joinable ends the program.
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::string LoopbackServer::Url(const std::string& path) const {
    return BaseUrl(port_) + path;
}

HeldPort::HeldPort(bool listen) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the system pick a free one; getsockname then writes the real number into
    // address.
    address.sin_port = 0;
    ::inet_pton(AF_INET, kLoopback, &address.sin_addr);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        (listen && ::listen(fd_, 4) != 0) ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The destructor does not run when a constructor throws, so the socket has to be closed
        // here.
        if (fd_ >= 0) {
            ::close(fd_);
        }
        throw std::runtime_error("no loopback port");
    }
    port_ = ntohs(address.sin_port);
}

HeldPort::~HeldPort() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string HeldPort::Url(const std::string& path) const {
    return BaseUrl(port_) + path;
}

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/palvenor-dl-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer ending in
    // NUL.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("no temporary folder");
    }
    path_ = buffer.data();
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        // Copied before the change, because setenv may invalidate the pointer from getenv. An
        // empty previous_ means the variable was unset, which differs from set to an empty string.
        previous_ = old;
    }
    if (value) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (previous_) {
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // An existing empty file gives an empty string, not nullopt.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& content) {
    // The temporary stream is flushed and closed at the end of this statement, so the content can
    // be read right after the call.
    std::ofstream(path, std::ios::binary) << content;
}

}  // namespace palvenor::test
