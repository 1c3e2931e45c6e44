// A test with its own loopback site and its own page file.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/download/download.h"
#include "download_site.h"
#include "loopback.h"

namespace palvenor::test {

// Routes besides "/page": "/old" redirects to "/new"; "/loop" redirects to
// itself; "/escape" redirects to a local file; "/cookie" sets a cookie;
// "/partial" sends the start of a body and then nothing; "/drip" sends a
// page of 60 bytes, one every 100 ms.
class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // What "/page" answers from now on.
    void Serve(std::string body, Delivery delivery = Delivery::kWhole, int status = 200,
               std::optional<std::string> retry_after = std::nullopt);
    // Into a page file opened for this call only, with the test's
    // downloader, kept from call to call as in a run; copy as for
    // Downloader::Fetch.
    DownloadResult Fetch(const std::string& path);
    DownloadResult FetchUrl(const std::string& url, std::string* copy = nullptr);
    // The same with a downloader of its own, made for this call.
    DownloadResult FetchUrl(const std::string& url, const DownloadOptions& options);
    std::optional<std::string> Page() const { return ReadFile(page_path_); }
    int Hits(const std::string& path) { return server_.Hits(path); }
    std::string LastHeader(const std::string& name) { return server_.LastHeader(name); }

    // Short time-outs, so a fault fails the test instead of hanging it.
    static DownloadOptions QuickOptions();

    DownloadSite server_;
    TempDir dir_;
    std::string page_path_;
    // Gone before the server stops: a kept connection would hold up its end.
    std::unique_ptr<Downloader> downloader_;
};

// True in the Windows build run under Wine, whose WinHTTP differs from
// Windows' where the tests say so.
bool UnderWine();

// The page file that reads of at most 1000 bytes give, each cut at its first
// NUL: the rule the download must follow, written as plainly as possible.
std::string ReferencePage(const std::string& body);

}  // namespace palvenor::test
