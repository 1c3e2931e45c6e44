/*
 * Runs a small web server and a downloader side by side for the download tests. A test sets the
 * answer for /page with Serve, fetches, and then reads back what the server saw; the other routes
 * have fixed behaviour such as redirects, a cookie or a stalled body. Handlers run on the server's
 * threads, so the answer, the hit counts and the last headers are touched only under mutex_.
 * Routes are registered before the server starts, and stopping_ is set before it is stopped.
 */
#include "download_fixture.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>

namespace palvenor::test {
namespace {

constexpr char kHtml[] = "text/html";

// Sends the body in uneven pieces with a pause after each, so the client sees
// many short reads whose edges fall anywhere.
bool SendInPieces(const std::string& body, httplib::DataSink& sink) {
    // The sizes repeat in this order and the last piece is cut to what is left: a body of 10 bytes
    // goes out as 7, 1 and 2. An empty body writes nothing and goes straight to done().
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
    // Ends the chunked body; without it the client would keep waiting for more.
    sink.done();
    return true;
}

void Redirect(httplib::Response& response, const std::string& to) {
    response.status = 302;
    response.set_header("Location", to);
    response.set_content("moved here", kHtml);
}

}  // namespace

// Builds the expected page by taking the body in blocks of 1000 bytes and cutting each at its
// first NUL. With 1500 bytes and a NUL at offset 10, the first block gives 10 bytes and the second
// 500, so text after a NUL comes back at the next block. A block without a NUL is kept whole,
// because substr accepts npos as a length.
std::string ReferencePage(const std::string& body) {
    std::string page;
    for (size_t start = 0; start < body.size(); start += 1000) {
        const std::string read = body.substr(start, 1000);
        page += read.substr(0, read.find('\0'));
    }
    return page;
}

DownloadOptions DownloadTest::QuickOptions() {
    DownloadOptions options;
    options.connect_timeout_sec = 5;
    options.stall_timeout_sec = 5;
    return options;
}

void DownloadTest::SetUp() {
    page_path_ = dir_.File("tmp.dat");
    downloader_ = std::make_unique<Downloader>(QuickOptions());
    AddRoutes();
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a server
    // that is not up.
    ASSERT_TRUE(server_.Start());
}

void DownloadTest::TearDown() {
    // Comes first so that a /partial handler leaves its wait loop within about 20 ms; otherwise
    // stopping the server could wait for the rest of its 20 seconds.
    stopping_ = true;
    downloader_.reset();
    server_.Stop();
}

void DownloadTest::Serve(std::string body, Delivery delivery, int status,
                         std::optional<std::string> retry_after) {
    std::lock_guard lock(mutex_);
    // Replaced as a whole under the lock, so a request sees either the old answer or the new one.
    // It stays in force for every later /page request.
    answer_ = {status, std::move(body), delivery, std::move(retry_after)};
}

DownloadResult DownloadTest::Fetch(const std::string& path) {
    return FetchUrl(server_.Url(path));
}

DownloadResult DownloadTest::FetchUrl(const std::string& url, std::string* copy) {
    PageFile page_file(page_path_);
    // Goes through the fixture's one downloader, so whatever that keeps between fetches carries
    // over to the next call. The overload with options uses a new downloader each time.
    return downloader_->Fetch(url, page_file, copy);
}

DownloadResult DownloadTest::FetchUrl(const std::string& url, const DownloadOptions& options) {
    PageFile page_file(page_path_);
    return Downloader(options).Fetch(url, page_file, nullptr);
}

int DownloadTest::Hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    // A path never requested is inserted with 0, so even this read changes the map and needs the
    // lock.
    return hits_[path];
}

std::string DownloadTest::LastHeader(const std::string& name) {
    std::lock_guard lock(mutex_);
    const auto found = last_headers_.find(name);
    // An absent header and an empty one both give an empty string.
    return found == last_headers_.end() ? std::string() : found->second;
}

void DownloadTest::Record(const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    ++hits_[request.path];
    // Holds the latest request on any route: after a followed redirect from /old, these are the
    // headers sent to /new.
    last_headers_ = request.headers;
}

void DownloadTest::Respond(httplib::Response& response) {
    std::lock_guard lock(mutex_);
    response.status = answer_.status;
    if (answer_.retry_after) {
        response.set_header("Retry-After", *answer_.retry_after);
    }
    if (answer_.delivery == Delivery::kWhole) {
        response.set_content(answer_.body, kHtml);
        return;
    }
    response.set_chunked_content_provider(kHtml,
                                          [body = answer_.body](size_t, httplib::DataSink& sink) {
                                              return SendInPieces(body, sink);
                                          });
}

void DownloadTest::AddRoutes() {
    auto& http = server_.http();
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
    http.Get("/loop", [this](const httplib::Request& request, httplib::Response& response) {
        Record(request);
        // Points back to itself, so only the client can end the chain; Hits("/loop") tells how
        // often it followed.
        Redirect(response, "/loop");
    });
    http.Get("/escape", [this](const httplib::Request& request, httplib::Response& response) {
        Record(request);
        Redirect(response, "file:///etc/passwd");
    });
    http.Get("/cookie", [this](const httplib::Request& request, httplib::Response& response) {
        Record(request);
        response.set_header("Set-Cookie", "session=abc123; Path=/");
        response.set_content("cookie\n", kHtml);
    });
    http.Get("/partial", [this](const httplib::Request& request, httplib::Response& response) {
        Record(request);
        response.set_chunked_content_provider(kHtml, [this](size_t, httplib::DataSink& sink) {
            sink.write("partial\n", 8);
            // Twenty seconds is well beyond the 5 second stall timeout of QuickOptions, yet it
            // still ends a handler that nobody stops.
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!stopping_ && std::chrono::steady_clock::now() < give_up) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // Returning false without done() breaks the connection off, so the body never counts
            // as complete.
            return false;
        });
    });
}

}  // namespace palvenor::test
