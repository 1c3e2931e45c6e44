// The web site the download tests fetch from: "/page" answers what the test
// set, the other routes are fixed (see DownloadTest). On Linux it runs inside
// the test process (download_site_local.cpp); the Windows tests, which cannot
// build it, ask the page host on the Linux side for one
// (download_site_remote.cpp).
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace palvenor::test {

enum class Delivery {
    kWhole,        // one body with a length
    kSmallPieces,  // chunked, in uneven small pieces with pauses between them
};

// What "/page" answers.
struct Answer {
    int status = 200;
    std::string body;
    Delivery delivery = Delivery::kWhole;
    std::optional<std::string> retry_after;
};

class DownloadSite {
public:
    DownloadSite();
    ~DownloadSite();
    DownloadSite(const DownloadSite&) = delete;
    DownloadSite& operator=(const DownloadSite&) = delete;

    // Returns once the site takes connections (false if it did not in time).
    bool Start();
    // Ends the site; a body still being sent ("/partial") breaks off.
    void Stop();
    std::string Url(const std::string& path) const;
    // Connections accepted so far.
    int Connections();

    void Serve(const Answer& answer);
    // Requests for this path so far.
    int Hits(const std::string& path);
    // The named header of the last request; empty when it had none.
    std::string LastHeader(const std::string& name);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace palvenor::test
