// A link between the users and the stand-in site, on the loopback: a relay
// that passes every connection on to the site while playing a distant
// network, or a server that drops connections.
#pragma once

#include <memory>

namespace palvenor::standin {

struct LinkOptions {
    // The round trip of the link. A new connection carries nothing until
    // rtt_ms after it was accepted, and every piece of data arrives rtt_ms / 2
    // after it was sent, either way: a TCP handshake, a TLS handshake and a
    // request each cost one round trip, as they do over a real distance
    // (delaying only the accept and the answers would make new connections
    // look cheap).
    int rtt_ms = 0;
    // A connection that has carried nothing for this long after an answer is
    // closed at both ends, as a server closes a kept connection nobody uses;
    // 0: never.
    int idle_drop_ms = 0;
    // A request on a connection that has already carried an answer is met
    // with a reset and never reaches the site, as when a server drops a
    // connection just as it is used again. Plain HTTP only: inside TLS the
    // handshake alone goes back and forth.
    bool reset_reused = false;

    bool Wanted() const { return rtt_ms > 0 || idle_drop_ms > 0 || reset_reused; }
};

class Relay {
public:
    Relay(LinkOptions options, int site_port);
    ~Relay();  // stops
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one. False when the port
    // cannot be bound.
    bool Start(int port);
    int Port() const;
    // Closes every connection it carries; may be called more than once.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace palvenor::standin
