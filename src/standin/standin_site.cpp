/*
 * Runs an HTTP or HTTPS server on the loopback that answers from a directory, with an optional
 * relay in front of it. Start binds the server, starts the relay if the link options want one, and
 * runs the accept loop on its own thread. Handle serves each GET request: it takes a matching
 * fault rule, records the request, parses the target and gives the normal reply or a faulted one.
 * Stop takes this down in an order that lets waiting answers end first; records and fault rules
 * outlast it.
 */
#include "standin/standin_site.h"

#include <openssl/ssl.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "standin/counting_queue.h"
#include "standin/fault_responses.h"
#include "standin/routes.h"
#include "standin/site_reply.h"
#include "standin/stop_latch.h"

namespace palvenor::standin {

struct StandinSite::Impl {
    explicit Impl(Options o)
        : options(std::move(o)), directory(DirectoryFor(options.scale, options.revision)) {}

    bool Tls() const { return !options.cert_file.empty() && !options.key_file.empty(); }
    std::string BaseUrl() const {
        return std::string(Tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port);
    }
    std::unique_ptr<httplib::Server> MakeServer();
    void Handle(const httplib::Request& req, httplib::Response& res);
    void Record(const httplib::Request& req, bool faulted);

    Options options;
    // Initialised from the member options, as o has been moved from by then; options must
    // therefore stay declared before it.
    const Directory& directory;
    std::unique_ptr<httplib::Server> server;
    std::unique_ptr<Relay> relay;
    std::thread listener;
    int port = 0;  // where users connect: the relay's when there is one
    std::atomic<int> connections{0};
    StopLatch stop;
    FaultBook faults;
    mutable std::mutex records_mutex;
    std::vector<RequestRecord> records;
};

std::unique_ptr<httplib::Server> StandinSite::Impl::MakeServer() {
    std::unique_ptr<httplib::Server> made;
    if (Tls()) {
        made = std::make_unique<httplib::SSLServer>(options.cert_file.c_str(),
                                                    options.key_file.c_str());
    } else {
        made = std::make_unique<httplib::Server>();
    }
    // At least 1, since a negative number cast to size_t would become a huge limit.
    made->set_keep_alive_max_count(
        static_cast<size_t>(std::max(1, options.max_requests_per_connection)));
    made->set_keep_alive_timeout(options.keep_alive_sec);
    // An answer goes out in two writes, head and body. Over a kept
    // connection the second would otherwise wait for the client to
    // acknowledge the first, which it delays: 40 ms a page. (Accepted
    // sockets take the setting from the listening one.)
    made->set_tcp_nodelay(true);
    made->new_task_queue = [this] { return new CountingQueue(connections); };
    // Without SO_REUSEPORT: a second site on a port in use must fail, not share it.
    made->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    return made;
}

void StandinSite::Impl::Record(const httplib::Request& req, bool faulted) {
    if (!options.record_requests) {
        return;
    }
    RequestRecord record{req.target, req.get_header_value("User-Agent"),
                         std::chrono::steady_clock::now(), faulted};
    // Handlers run on several threads. The record is built before the lock is taken, which then
    // covers just the append.
    std::lock_guard lock(records_mutex);
    records.push_back(std::move(record));
}

void StandinSite::Impl::Handle(const httplib::Request& req, httplib::Response& res) {
    const std::optional<FaultRule> fault = faults.Take(req.target);
    // Recorded before the answer is made, so a request whose answer hangs can already be seen
    // through Requests.
    Record(req, fault.has_value());
    const Route route = ParseTarget(req.target);
    if (!fault) {
        Reply reply = NormalReply(directory, route);
        res.status = reply.status;
        res.set_content(reply.body, kHtmlType);
        return;
    }
    Reply normal = fault->mode == FaultMode::OverAnnounce && route.kind == Route::Kind::List
                       ? OverAnnouncedList(directory, route.area_index)
                       : NormalReply(directory, route);
    ApplyFault(*fault, FaultContext{req.target, BaseUrl(), &stop}, std::move(normal), res);
}

StandinSite::StandinSite(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

StandinSite::~StandinSite() {
    Stop();
}

bool StandinSite::Start(int port) {
    if (impl_->server) {
        return false;
    }
    // Kept local until everything is bound, so the early returns below leave the site stopped and
    // Start can be tried again.
    auto server = impl_->MakeServer();
    if (!server->is_valid()) {
        return false;
    }
    server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        impl_->Handle(req, res);
    });
    const bool relayed = impl_->options.link.Wanted();
    // With a relay, the requested port is the relay's and the site takes any free one: Start(8080)
    // puts the relay on 8080 and the site on, say, 40001.
    const int site_port = relayed ? 0 : port;
    const int bound = site_port == 0
                          ? server->bind_to_any_port("127.0.0.1")
                          : (server->bind_to_port("127.0.0.1", site_port) ? site_port : -1);
    if (bound <= 0) {
        return false;
    }
    std::unique_ptr<Relay> relay;
    if (relayed) {
        relay = std::make_unique<Relay>(impl_->options.link, bound);
        if (!relay->Start(port)) {
            return false;
        }
    }
    // An earlier Stop left the latch released, and waiting answers would give up at once.
    impl_->stop.Reset();
    impl_->port = relay ? relay->Port() : bound;
    impl_->connections = 0;
    impl_->server = std::move(server);
    impl_->relay = std::move(relay);
    // The raw pointer stays valid, as the server is reset after this thread is joined, both here
    // and in Stop.
    impl_->listener = std::thread([server = impl_->server.get()] { server->listen_after_bind(); });
    // A stop before the accept loop runs would be missed and the join would hang.
    for (int i = 0; i < 5000 && !impl_->server->is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!impl_->server->is_running()) {
        impl_->listener.join();
        impl_->server.reset();
        impl_->relay.reset();
        return false;
    }
    return true;
}

int StandinSite::Port() const {
    return impl_->port;
}

std::string StandinSite::BaseUrl() const {
    return impl_->BaseUrl();
}

void StandinSite::Stop() {
    if (!impl_->server) {
        return;
    }
    // The order matters: released handlers can return, which the join below waits for, and the
    // relay goes while the site it connects to is still there. The reset at the end lets Start run
    // again.
    impl_->stop.Release();
    impl_->relay.reset();
    impl_->server->stop();
    if (impl_->listener.joinable()) {
        impl_->listener.join();
    }
    impl_->server.reset();
}

std::vector<RequestRecord> StandinSite::Requests() const {
    std::lock_guard lock(impl_->records_mutex);
    return impl_->records;
}

void StandinSite::ClearRequests() {
    std::lock_guard lock(impl_->records_mutex);
    impl_->records.clear();
}

// Start sets the count back to 0 and Stop does not, so the last run's count can be read
// afterwards.
int StandinSite::Connections() const {
    return impl_->connections;
}

int StandinSite::ResumedSessions() const {
    if (!impl_->server || !impl_->Tls()) {
        return 0;
    }
    // The cast holds because MakeServer creates an SSLServer exactly when Tls() is true. The count
    // lives in the server's context and goes with it on Stop, hence the 0 above.
    return static_cast<int>(
        SSL_CTX_sess_hits(static_cast<httplib::SSLServer&>(*impl_->server).ssl_context()));
}

void StandinSite::SetFault(const FaultRule& rule) {
    impl_->faults.Clear();
    impl_->faults.Add(rule);
}

void StandinSite::AddFault(const FaultRule& rule) {
    impl_->faults.Add(rule);
}

void StandinSite::ClearFaults() {
    impl_->faults.Clear();
}

}  // namespace palvenor::standin
