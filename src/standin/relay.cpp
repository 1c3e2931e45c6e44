/*
 * Carries connections from users to a site port on the loopback, delaying data and cutting
 * connections as the options ask. One thread runs Loop: each pass settles the links, waits for a
 * socket or the next due time, then accepts and reads. Read queues what one side sent with its
 * time of arrival, and Deliver, called through Settle, writes it to the other side once that time
 * has come. Start opens the listener and a wake pipe before creating the thread; Stop writes to
 * the pipe, joins the thread and then closes the rest, so the links need no lock.
 */
#include "standin/relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace palvenor::standin {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kReadSize = 64 * 1024;
// A sender is not read while this much of its data is still on the way: what
// the receiver does not take stays in the senders' socket buffers, and the
// relay's memory stays small whatever passes through it.
constexpr size_t kMaxOnTheWay = 1024 * 1024;

// An ending travels in the same queue as data, so it arrives after the bytes read before it.
enum class Ending { kNone, kClose, kReset };

// Data on its way, or the end of one direction, arriving at `due`.
struct Piece {
    Clock::time_point due;
    std::string bytes;
    Ending ending = Ending::kNone;
};

// One direction of a connection.
struct Flow {
    std::deque<Piece> pieces;
    size_t on_the_way = 0;  // bytes in pieces
    size_t written = 0;     // of the front piece
    bool read_done = false;
    bool write_done = false;
};

struct Link {
    int user = -1;  // the connection accepted
    int site = -1;  // ours to the site
    Clock::time_point usable;
    Clock::time_point last_traffic;
    Flow up;    // user to site
    Flow down;  // site to user
    // Set when bytes are first sent to the user and kept from then on: the idle drop and the reset
    // of reused connections depend on it.
    bool answered = false;
    bool gone = false;
};

// Without this, a small write could wait for the acknowledgement of an earlier one and add a delay
// beyond the one rtt_ms asks for.
void SetNoDelay(int fd) {
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

void SetNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// A zero linger time makes close send a reset instead of an orderly end.
void CloseWithReset(int fd) {
    if (fd < 0) {
        return;
    }
    linger abort{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(fd);
}

void CloseIfOpen(int fd) {
    if (fd >= 0) {
        close(fd);
    }
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int ConnectToSite(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    const sockaddr_in address = Loopback(port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    SetNoDelay(fd);
    // Non-blocking only after connect: set earlier, connect could return with EINPROGRESS, which
    // the check above would take for a failure.
    SetNonBlocking(fd);
    return fd;
}

// Reads errno, so it must be called right after the failed recv or send. EINTR counts too, as the
// next pass simply polls the socket again.
bool WouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

}  // namespace

struct Relay::Impl {
    // Half a round trip is rtt_ms * 1000 / 2 microseconds, hence the 500: 25 ms gives 12500, where
    // whole milliseconds would lose the half.
    Impl(LinkOptions o, int port)
        : options(o),
          site_port(port),
          one_way(std::chrono::microseconds(o.rtt_ms * 500)),
          idle(std::chrono::milliseconds(o.idle_drop_ms)),
          buffer(kReadSize) {}

    void Loop();
    void Accept(Clock::time_point now);
    void Read(Link& link, bool from_user, Clock::time_point now);
    void Deliver(Link& link, bool to_user, Clock::time_point now);
    void Settle(Link& link, Clock::time_point now);
    bool Idling(const Link& link) const;
    std::optional<Clock::time_point> NextEvent(const Link& link, Clock::time_point now) const;
    void CloseAll();

    LinkOptions options;
    int site_port;
    Clock::duration one_way;
    Clock::duration idle;
    std::vector<char> buffer;
    int listener = -1;
    int port = 0;
    int wake[2] = {-1, -1};
    std::thread thread;
    std::list<Link> links;
};

void Relay::Impl::Accept(Clock::time_point now) {
    for (;;) {
        // The listener does not block, so this takes the waiting connections one by one until
        // accept4 fails, normally because none is left.
        const int user = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (user < 0) {
            return;
        }
        SetNoDelay(user);
        const int site = ConnectToSite(site_port);
        if (site < 0) {
            CloseWithReset(user);
            continue;
        }
        Link link;
        link.user = user;
        link.site = site;
        // With rtt_ms 80 and a connection accepted at 0 ms, a request is read at 80 and reaches
        // the site at 120; an answer given at once reaches the user at 160, two round trips in
        // all.
        link.usable = now + 2 * one_way;
        link.last_traffic = now;
        links.push_back(std::move(link));
    }
}

void Relay::Impl::Read(Link& link, bool from_user, Clock::time_point now) {
    Flow& flow = from_user ? link.up : link.down;
    const ssize_t n = recv(from_user ? link.user : link.site, buffer.data(), buffer.size(), 0);
    if (n < 0 && WouldBlock()) {
        return;
    }
    link.last_traffic = now;
    if (n > 0 && from_user && options.reset_reused && link.answered) {
        // The site never sees this request; the reset reaches the user after
        // the request's way there and the reset's way back.
        close(link.site);
        link.site = -1;
        // From here the link just waits for its reset. The fresh flows drop what was on the way,
        // read_done stops further reads on both sides, and down.write_done stays false so that
        // Settle does not close the link in the orderly way first.
        link.up = Flow{};
        link.up.read_done = link.up.write_done = true;
        link.down = Flow{};
        link.down.read_done = true;
        link.down.pieces.push_back({now + 2 * one_way, {}, Ending::kReset});
        return;
    }
    if (n > 0) {
        flow.pieces.push_back({now + one_way, std::string(buffer.data(), static_cast<size_t>(n))});
        flow.on_the_way += static_cast<size_t>(n);
        return;
    }
    flow.read_done = true;
    flow.pieces.push_back({now + one_way, {}, n == 0 ? Ending::kClose : Ending::kReset});
}

// Writes the due pieces of one flow in order until none is due, the receiver has no room or the
// link is gone. What is left keeps its place, with written telling how far the front piece got.
void Relay::Impl::Deliver(Link& link, bool to_user, Clock::time_point now) {
    Flow& flow = to_user ? link.down : link.up;
    const int to = to_user ? link.user : link.site;
    while (!link.gone && !flow.pieces.empty() && flow.pieces.front().due <= now) {
        Piece& piece = flow.pieces.front();
        if (piece.ending == Ending::kClose) {
            // Ends this direction alone; the other may still carry data, as when a user has
            // finished sending and waits for the answer.
            shutdown(to, SHUT_WR);
            flow.write_done = true;
        } else if (piece.ending == Ending::kReset) {
            CloseWithReset(to);
            CloseIfOpen(to_user ? link.site : link.user);
            link.gone = true;
            return;
        } else {
            // MSG_NOSIGNAL makes a write to a closed connection fail with an error; the signal
            // raised otherwise would by default end the process.
            const ssize_t n = send(to, piece.bytes.data() + flow.written,
                                   piece.bytes.size() - flow.written, MSG_NOSIGNAL);
            if (n < 0 && WouldBlock()) {
                return;  // the rest when the receiver has room
            }
            if (n < 0) {
                // The receiver is gone, and with it the connection.
                CloseWithReset(link.user);
                CloseWithReset(link.site);
                link.gone = true;
                return;
            }
            link.last_traffic = now;
            link.answered = link.answered || to_user;
            flow.written += static_cast<size_t>(n);
            if (flow.written < piece.bytes.size()) {
                continue;
            }
            flow.on_the_way -= piece.bytes.size();
            flow.written = 0;
        }
        flow.pieces.pop_front();
    }
}

// Waiting for the next request after an answer, with nothing on the way. A
// connection not yet used is left alone, as servers give a first request
// longer than they keep a used connection open.
bool Relay::Impl::Idling(const Link& link) const {
    return options.idle_drop_ms > 0 && link.answered && link.up.pieces.empty() &&
           link.down.pieces.empty();
}

// Delivers what is due, and ends the link when both ways have ended or it
// has been idle too long.
void Relay::Impl::Settle(Link& link, Clock::time_point now) {
    if (now < link.usable) {
        return;
    }
    Deliver(link, /*to_user=*/true, now);
    Deliver(link, /*to_user=*/false, now);
    if (link.gone) {
        return;
    }
    const bool idle_too_long = Idling(link) && now - link.last_traffic >= idle;
    if ((link.up.write_done && link.down.write_done) || idle_too_long) {
        CloseIfOpen(link.user);
        CloseIfOpen(link.site);
        link.gone = true;
    }
}

// The next time the link needs attention without any socket activity, if there is one. A piece
// that is due but still queued is left out: it waits for room, which POLLOUT reports, and a time
// already past would make the loop spin.
std::optional<Clock::time_point> Relay::Impl::NextEvent(const Link& link,
                                                        Clock::time_point now) const {
    if (now < link.usable) {
        return link.usable;
    }
    std::optional<Clock::time_point> next;
    auto consider = [&next](Clock::time_point at) { next = next ? std::min(*next, at) : at; };
    for (const Flow* flow : {&link.up, &link.down}) {
        if (!flow->pieces.empty() && flow->pieces.front().due > now) {
            consider(flow->pieces.front().due);
        }
    }
    if (Idling(link)) {
        consider(link.last_traffic + idle);
    }
    return next;
}

void Relay::Impl::Loop() {
    std::vector<pollfd> polled;
    std::vector<std::pair<Link*, bool>> owners;  // per polled socket: link, user side
    for (;;) {
        Clock::time_point now = Clock::now();
        std::optional<Clock::time_point> next;
        polled.assign({{wake[0], POLLIN, 0}, {listener, POLLIN, 0}});
        owners.assign(2, {nullptr, false});
        for (auto it = links.begin(); it != links.end();) {
            Link& link = *it;
            // Links leave the list here and nowhere else in the loop, before their sockets are
            // polled. As Accept appending to a std::list moves no element, the pointers in owners
            // hold for the whole pass.
            Settle(link, now);
            if (link.gone) {
                it = links.erase(it);
                continue;
            }
            if (const auto at = NextEvent(link, now)) {
                next = next ? std::min(*next, *at) : *at;
            }
            if (now >= link.usable) {
                for (const bool user_side : {true, false}) {
                    const int fd = user_side ? link.user : link.site;
                    const Flow& in = user_side ? link.up : link.down;
                    const Flow& out = user_side ? link.down : link.up;
                    short events = 0;
                    // Checked before reading, so one more read can pass the limit: with 1048575
                    // bytes on the way, another 65536 may still come in.
                    if (!in.read_done && in.on_the_way < kMaxOnTheWay) {
                        events |= POLLIN;
                    }
                    if (!out.pieces.empty() && out.pieces.front().due <= now) {
                        events |= POLLOUT;  // Deliver found no room for it
                    }
                    // Hang-ups are reported even when no event is asked for, so a socket with
                    // nothing to wait for is left out; otherwise an ended direction could wake the
                    // loop again and again.
                    if (fd >= 0 && events != 0) {
                        polled.push_back({fd, events, 0});
                        owners.emplace_back(&link, user_side);
                    }
                }
            }
            ++it;
        }
        timespec wait{};
        timespec* timeout = nullptr;
        if (next) {
            const auto left = std::max(Clock::duration::zero(), *next - now);
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            wait.tv_sec = static_cast<time_t>(ns / 1000000000);
            wait.tv_nsec = static_cast<long>(ns % 1000000000);
            timeout = &wait;
        }
        if (ppoll(polled.data(), polled.size(), timeout, nullptr) < 0 && errno != EINTR) {
            return;
        }
        if (polled[0].revents != 0) {
            return;  // Stop
        }
        now = Clock::now();
        if (polled[1].revents != 0) {
            Accept(now);
        }
        for (size_t i = 2; i < polled.size(); ++i) {
            // POLLOUT needs nothing here, as Settle delivers on the next pass. POLLHUP and POLLERR
            // come unasked, and Read finds out what they mean and queues the ending.
            if ((polled[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                auto [link, user_side] = owners[i];
                const Flow& in = user_side ? link->up : link->down;
                // An earlier Read in this same pass may have cut off the site's side, leaving -1
                // there and read_done set.
                if (!link->gone && !in.read_done && (user_side ? link->user : link->site) >= 0) {
                    Read(*link, user_side, now);
                }
            }
        }
    }
}

// Runs while no loop does: after a failed Start or after the join. Descriptors go back to -1, so a
// second call closes nothing twice and a later Start begins afresh.
void Relay::Impl::CloseAll() {
    for (Link& link : links) {
        CloseIfOpen(link.user);
        CloseIfOpen(link.site);
    }
    links.clear();
    for (int* fd : {&listener, &wake[0], &wake[1]}) {
        CloseIfOpen(*fd);
        *fd = -1;
    }
}

Relay::Relay(LinkOptions options, int site_port)
    : impl_(std::make_unique<Impl>(options, site_port)) {}

Relay::~Relay() {
    Stop();
}

bool Relay::Start(int port) {
    if (impl_->thread.joinable()) {
        return false;
    }
    Impl& impl = *impl_;
    impl.listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int yes = 1;
    setsockopt(impl.listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = Loopback(port);
    socklen_t length = sizeof address;
    if (impl.listener < 0 ||
        bind(impl.listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(impl.listener, SOMAXCONN) != 0 ||
        getsockname(impl.listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(impl.wake, O_CLOEXEC) != 0) {
        impl.CloseAll();
        return false;
    }
    // getsockname has overwritten address with what was really bound, so for port 0 this is the
    // port the system chose.
    impl.port = ntohs(address.sin_port);
    // The reference stays valid for the thread, as the destructor joins it before impl_ is freed.
    impl.thread = std::thread([&impl] { impl.Loop(); });
    return true;
}

int Relay::Port() const {
    return impl_->port;
}

void Relay::Stop() {
    if (!impl_->thread.joinable()) {
        return;
    }
    const char stop = 1;
    while (write(impl_->wake[1], &stop, 1) < 0 && errno == EINTR) {
    }
    impl_->thread.join();
    impl_->CloseAll();
}

}  // namespace palvenor::standin
