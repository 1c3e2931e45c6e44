/*
 * Takes a loopback port on POSIX systems and holds it for the object's life. The constructor
 * binds, listens if asked and then reads back which port it got.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "loopback.h"

namespace palvenor::test {

HeldPort::HeldPort(bool listen) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socket_ = fd;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the system choose a free one, which getsockname() then reports.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Each step runs only if those before it succeeded.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        (listen && ::listen(fd, 4) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The destructor doesn't run when a constructor throws, so the descriptor is closed here.
        if (fd >= 0) {
            ::close(fd);
        }
        throw std::runtime_error("no loopback port");
    }
    port_ = ntohs(address.sin_port);
}

HeldPort::~HeldPort() {
    ::close(static_cast<int>(socket_));
}

std::string HeldPort::Url(const std::string& path) const {
    return LoopbackUrl(port_, path);
}

}  // namespace palvenor::test
