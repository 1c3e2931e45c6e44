/*
 * Runs the download tests' web site inside the test's own process. Each route notes the request
 * with Record() and then answers: with the Answer last given to Serve(), with a redirect, or with
 * a fixed or deliberately slow body. The handlers run on the server's threads while the test sets
 * answers and reads counts from its own, so both sides meet at one mutex. The slow bodies watch an
 * atomic flag instead, which Stop() raises before it stops the server. Routes are added in the
 * constructor, hence before Start().
 */
#include <algorithm>
#include <chrono>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "download_site.h"
#include "loopback_server.h"

#include "core/site/record.h"

namespace palvenor::test {

namespace {

constexpr char kHtml[] = "text/html";

// Sends the body in uneven pieces with a pause after each, so the client sees
// many short reads whose edges fall anywhere.
bool SendInPieces(const std::string& body, httplib::DataSink& sink) {
    // The sizes repeat after 2556 bytes, so a 2560-byte body starts a second round with a last
    // piece cut from 7 to 4. An empty body skips the loop.
    static constexpr size_t kSizes[] = {7, 1, 333, 999, 64, 1000, 2, 150};
    size_t position = 0;
    for (size_t i = 0; position < body.size(); ++i) {
        const size_t size = std::min(kSizes[i % std::size(kSizes)], body.size() - position);
        if (!sink.write(body.data() + position, size)) {
            return false;
        }
        position += size;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Sends the closing chunk; without it the library would ask the provider again and the body
    // would repeat.
    sink.done();
    return true;
}

// The redirect has a body of its own, so a client that wrongly kept it would show "moved here" in
// its page.
void Redirect(httplib::Response& response, const std::string& to) {
    response.status = 302;
    response.set_header("Location", to);
    response.set_content("moved here", kHtml);
}

}  // namespace

struct DownloadSite::Impl {
    void AddRoutes();
    void Record(const httplib::Request& request);
    void Respond(httplib::Response& response);
    void SendPartial(httplib::DataSink& sink);
    bool SendDrip(size_t offset, httplib::DataSink& sink);

    LoopbackServer server;
    // Guards answer, hits and last_headers.
    std::mutex mutex;
    Answer answer;
    std::map<std::string, int> hits;
    httplib::Headers last_headers;
    // Atomic because the slow bodies read it without taking the mutex.
    std::atomic<bool> stopping{false};
};

void DownloadSite::Impl::Record(const httplib::Request& request) {
    std::lock_guard lock(mutex);
    // The path comes without its query, so "/page?serial=1" counts as "/page".
    ++hits[request.path];
    // Replaces the whole set: after a redirect these are the headers of the second request.
    last_headers = request.headers;
}

void DownloadSite::Impl::Respond(httplib::Response& response) {
    std::lock_guard lock(mutex);
    response.status = answer.status;
    if (answer.retry_after) {
        response.set_header("Retry-After", *answer.retry_after);
    }
    if (answer.delivery == Delivery::kWhole) {
        response.set_content(answer.body, kHtml);
        return;
    }
    // The provider runs after this method has returned and released the mutex, when Serve() may
    // already have put another answer in place. It therefore owns a copy of the body.
    response.set_chunked_content_provider(
        kHtml,
        [body = answer.body](size_t, httplib::DataSink& sink) { return SendInPieces(body, sink); });
}

// The start of a body, then nothing until the site stops (at most 20 s).
void DownloadSite::Impl::SendPartial(httplib::DataSink& sink) {
    sink.write("partial\n", 8);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Looks at the flag every 20 ms, so a stop is noticed soon while the client still sees a
    // silent connection.
    while (!stopping && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// One byte of kDripBody every 100 ms: never slow enough for a stall limit.
constexpr char kDripBody[] = "a page that takes its time, one byte after another, for 6 s\n";

// The offset counts the bytes already sent and so picks the next one; the 60 bytes take about 6 s.
// Once stopping, false makes the library give up the response.
bool DownloadSite::Impl::SendDrip(size_t offset, httplib::DataSink& sink) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return !stopping && sink.write(kDripBody + offset, 1);
}

void DownloadSite::Impl::AddRoutes() {
    auto& http = server.http();
    http.Get("/page", [this](const httplib::Request& request, httplib::Response& response) {
        Record(request);
        Respond(response);
    });
    http.Get("/old", [this](const httplib::Request& request, httplib::Response& response) {
        Record(request);
        Redirect(response, "/new");
    });
    http.Get("/new", [this](const httplib::Request& request, httplib::Response& response) {
        Record(request);
        response.set_content("new page\n", kHtml);
    });
    // Each round is a hit of its own, so Hits("/loop") is the number of requests a client made
    // before giving up.
    http.Get("/loop", [this](const httplib::Request& request, httplib::Response& response) {
        Record(request);
        Redirect(response, "/loop");
    });
    http.Get("/escape", [this](const httplib::Request& request, httplib::Response& response) {
        Record(request);
        Redirect(response, "file:///etc/passwd");
    });
    http.Get("/cookie", [this](const httplib::Request& request, httplib::Response& response) {
        Record(request);
        // Path=/ covers the other routes too, so a client that kept cookies would send this one
        // with its next request for /page.
        response.set_header("Set-Cookie", "session=abc123; Path=/");
        response.set_content("cookie\n", kHtml);
    });
    http.Get("/drip", [this](const httplib::Request& request, httplib::Response& response) {
        Record(request);
        // The length leaves out the literal's closing NUL. It is announced up front, unlike in the
        // chunked answers.
        response.set_content_provider(sizeof kDripBody - 1, kHtml,
                                      [this](size_t offset, size_t, httplib::DataSink& sink) {
                                          return SendDrip(offset, sink);
                                      });
    });
    http.Get("/partial", [this](const httplib::Request& request, httplib::Response& response) {
        Record(request);
        response.set_chunked_content_provider(kHtml, [this](size_t, httplib::DataSink& sink) {
            SendPartial(sink);
            // False ends the response without the closing chunk, so the client can't take
            // "partial" for a complete body.
            return false;
        });
    });
}

DownloadSite::DownloadSite() : impl_(std::make_unique<Impl>()) {
    impl_->AddRoutes();
}

DownloadSite::~DownloadSite() {
    Stop();
}

bool DownloadSite::Start() {
    return impl_->server.Start();
}

void DownloadSite::Stop() {
    // Must come first: server.Stop() joins the listening thread, and the slow bodies would
    // otherwise run on to their own ends.
    impl_->stopping = true;
    impl_->server.Stop();
}

std::string DownloadSite::Url(const std::string& path) const {
    return impl_->server.Url(path);
}

int DownloadSite::Connections() {
    return impl_->server.Connections();
}

void DownloadSite::Serve(const Answer& answer) {
    // Takes effect for requests answered from now on; hits counted so far stay.
    std::lock_guard lock(impl_->mutex);
    impl_->answer = answer;
}

int DownloadSite::Hits(const std::string& path) {
    std::lock_guard lock(impl_->mutex);
    // A path never asked for gives 0.
    return impl_->hits[path];
}

std::string DownloadSite::LastHeader(const std::string& name) {
    std::lock_guard lock(impl_->mutex);
    // The library compares header names without regard to case. A missing header and an empty one
    // both give "".
    const auto found = impl_->last_headers.find(name);
    return found == impl_->last_headers.end() ? std::string() : found->second;
}

}  // namespace palvenor::test
