/*
 * Takes and holds a loopback port through Winsock. The constructor starts Winsock, binds, listens
 * if asked and reads the chosen port back; the destructor undoes this in reverse.
 */
#include <winsock2.h>

#include <stdexcept>

#include "loopback.h"

namespace palvenor::test {

namespace {

// Winsock counts its users; each port takes and gives back one.
bool StartWinsock() {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

}  // namespace

HeldPort::HeldPort(bool listen) {
    // Has to come before any socket call. A failed start needs no WSACleanup().
    if (!StartWinsock()) {
        throw std::runtime_error("no Winsock");
    }
    const SOCKET handle = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    socket_ = static_cast<std::intptr_t>(handle);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    // The steps stop at the first failure.
    if (handle == INVALID_SOCKET ||
        ::bind(handle, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        (listen && ::listen(handle, 4) != 0) ||
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (handle != INVALID_SOCKET) {
            ::closesocket(handle);
        }
        // No destructor follows a throwing constructor, so the successful start is given back
        // here, after the socket is closed.
        WSACleanup();
        throw std::runtime_error("no loopback port");
    }
    port_ = ntohs(address.sin_port);
}

HeldPort::~HeldPort() {
    ::closesocket(static_cast<SOCKET>(socket_));
    // Comes last, since closing the socket still needs Winsock.
    WSACleanup();
}

std::string HeldPort::Url(const std::string& path) const {
    return LoopbackUrl(port_, path);
}

}  // namespace palvenor::test
