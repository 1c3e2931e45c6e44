/*
 * Runs each download test against its own loopback site, with a page file in its own folder and
 * short time-outs. The fetch calls open the page file, pass it to a downloader and close it on
 * return, so a test reads the finished file afterwards.
 */
#include "download_fixture.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace palvenor::test {

bool UnderWine() {
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports this function; Windows' own does not.
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

std::string ReferencePage(const std::string& body) {
    std::string page;
    for (size_t start = 0; start < body.size(); start += 1000) {
        const std::string read = body.substr(start, 1000);
        // Without a NUL, find gives npos and the piece stays whole. After a NUL, the rest of that
        // piece is lost but the next piece still counts.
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
    ASSERT_TRUE(server_.Start());
}

void DownloadTest::TearDown() {
    downloader_.reset();
    server_.Stop();
}

void DownloadTest::Serve(std::string body, Delivery delivery, int status,
                         std::optional<std::string> retry_after) {
    server_.Serve({status, std::move(body), delivery, std::move(retry_after)});
}

DownloadResult DownloadTest::Fetch(const std::string& path) {
    return FetchUrl(server_.Url(path));
}

DownloadResult DownloadTest::FetchUrl(const std::string& url, std::string* copy) {
    PageFile page_file(page_path_);
    return downloader_->Fetch(url, page_file, copy);
}

DownloadResult DownloadTest::FetchUrl(const std::string& url, const DownloadOptions& options) {
    PageFile page_file(page_path_);
    // A temporary downloader shares no kept connection with earlier calls.
    return Downloader(options).Fetch(url, page_file, nullptr);
}

}  // namespace palvenor::test
