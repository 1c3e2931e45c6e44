// The pages of the site fetched into the page file with libcurl's easy
// interface: one direct GET at a time, on a handle kept for the whole run so
// that its connection and TLS session serve page after page.
#include "core/download.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string_view>
#include <utility>

#include "core/ansi_text.h"
#include "core/site.h"
#include "core/whole_number.h"

namespace palvenor {
namespace {

// The page file is written in pieces of at most this many bytes, each cut at
// its first NUL. The pieces are cut from the body's first byte on, not taken
// as the network's reads deliver them, so the same answer always gives the
// same page file, however the network happens to split it.
constexpr size_t kPieceSize = 1000;
// libcurl hands over at most this much at a time: the body streams to disk.
constexpr long kReceiveBufferSize = 16 * 1024;
constexpr long kMaxRedirects = 10;
constexpr char kAllowedProtocols[] = "http,https";
// Time-outs from the environment above this are taken for typing errors.
constexpr long kMaxTimeoutSec = 24 * 60 * 60;

// Writes the body into the page file, which it begins on the first call of
// Open(); it is never touched if the answer never starts.
class PageWriter {
public:
    PageWriter(PageFile& file, std::string* copy) : file_(file), copy_(copy) {
        if (copy_ != nullptr) {
            copy_->clear();
        }
    }
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;

    void Open();
    void Take(const char* data, size_t size);
    void Close();

    bool opened() const { return opened_; }
    // The copy holds exactly what the page file holds.
    bool copied() const { return copy_ != nullptr && opened_ && status_.ok(); }
    // The first failure of the page file.
    const Status& status() const { return status_; }

private:
    void WriteOut(const char* data, size_t size);

    PageFile& file_;
    std::string* copy_;  // null: no copy wanted, or the page outgrew the limit
    bool opened_ = false;
    Status status_;
    // Bytes of the current piece seen so far, and whether a NUL was among them.
    size_t piece_seen_ = 0;
    bool piece_cut_ = false;
};

void PageWriter::Open() {
    if (opened_) {
        return;
    }
    opened_ = true;
    status_ = file_.Begin();
}

void PageWriter::Take(const char* data, size_t size) {
    Open();
    while (size > 0) {
        const size_t span = std::min(size, kPieceSize - piece_seen_);
        if (!piece_cut_) {
            const void* nul = std::memchr(data, '\0', span);
            const size_t keep =
                nul ? static_cast<size_t>(static_cast<const char*>(nul) - data) : span;
            WriteOut(data, keep);
            piece_cut_ = nul != nullptr;
        }
        data += span;
        size -= span;
        piece_seen_ += span;
        if (piece_seen_ == kPieceSize) {
            piece_seen_ = 0;
            piece_cut_ = false;
        }
    }
}

void PageWriter::WriteOut(const char* data, size_t size) {
    if (!status_.ok()) {
        return;
    }
    status_ = file_.Write(data, size);
    if (!status_.ok()) {
        return;
    }
    if (copy_ != nullptr) {
        if (copy_->size() + size > kPageCopyLimit) {
            copy_->clear();
            copy_ = nullptr;
        } else {
            copy_->append(data, size);
        }
    }
}

// Once for every call that began the page; a page that could not be written
// whole is still cut to what was written.
void PageWriter::Close() {
    if (!opened_) {
        return;
    }
    Status ended = file_.End();
    if (status_.ok()) {
        status_ = std::move(ended);
    }
}

// What one call learns while the answer comes in. The header fields describe
// the header block being read; a block that libcurl follows as a redirect (or
// a 1xx interim answer) is replaced by the next one.
struct Transfer {
    Transfer(PageFile& page_file, std::string* page_copy) : page(page_file, page_copy) {}
    PageWriter page;
    long status = 0;
    bool has_location = false;
    long retry_after_sec = -1;
    bool final_answer = false;
    long long body_bytes = 0;
    long long max_body_bytes = 0;
    bool too_large = false;
};

// "Retry-After: 120" or "Retry-After: <HTTP-date>"; -1 for anything else.
long ParseRetryAfter(std::string_view value) {
    const std::string text(TrimView(value));
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
        errno = 0;
        const long long seconds = std::strtoll(text.c_str(), nullptr, 10);
        return errno == ERANGE ? -1 : static_cast<long>(std::min<long long>(seconds, LONG_MAX));
    }
    const time_t when = curl_getdate(text.c_str(), nullptr);
    if (when == -1) {
        return -1;
    }
    return std::max<long>(0, static_cast<long>(when - std::time(nullptr)));
}

long ParseStatus(std::string_view status_line) {
    const size_t space = status_line.find(' ');
    if (space == std::string_view::npos) {
        return 0;
    }
    return std::strtol(std::string(status_line.substr(space + 1, 3)).c_str(), nullptr, 10);
}

bool IsFollowed(const Transfer& t) {
    return (t.status >= 100 && t.status < 200) ||
           (t.status >= 300 && t.status < 400 && t.has_location);
}

void TakeHeaderLine(Transfer& t, std::string_view line) {
    if (StartsWithIgnoreCase(line, "HTTP/")) {
        t.status = ParseStatus(line);
        t.has_location = false;
        t.retry_after_sec = -1;
    } else if (StartsWithIgnoreCase(line, "Location:")) {
        t.has_location = !TrimView(line.substr(9)).empty();
    } else if (StartsWithIgnoreCase(line, "Retry-After:")) {
        t.retry_after_sec = ParseRetryAfter(line.substr(12));
    } else if (TrimView(line).empty() && !IsFollowed(t)) {
        // The page file is made once the answer we keep has opened, so an
        // empty body leaves an empty page file and a failed connection none.
        t.final_answer = true;
        t.page.Open();
    }
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (!transfer.final_answer) {
        TakeHeaderLine(transfer, std::string_view(data, size * count));
    }
    return size * count;
}

// Takes everything up to the size limit: when the page file cannot be written
// the answer is still read to its end, and dropped. Past the limit the
// transfer is abandoned (returning less than offered stops libcurl).
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    transfer.body_bytes += static_cast<long long>(bytes);
    if (transfer.body_bytes > transfer.max_body_bytes) {
        transfer.too_large = true;
        return 0;
    }
    transfer.page.Take(data, bytes);
    return bytes;
}

bool InitCurl() {
    static std::once_flag once;
    static CURLcode result = CURLE_FAILED_INIT;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result == CURLE_OK;
}

// The user-agent goes out as a ready header line: given as CURLOPT_USERAGENT,
// libcurl formats it byte by byte into a new string for every request, which
// cost more than all our other options together.
const curl_slist* AgentHeader() {
    static const std::string line = std::string("User-Agent: ") + kUserAgent;
    static curl_slist* const header = curl_slist_append(nullptr, line.c_str());
    return header;
}

void SetOptions(CURL* curl, const std::string& url, const DownloadOptions& options,
                Transfer& transfer, char* error_buffer) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, AgentHeader());
    // An empty proxy makes libcurl ignore the proxy variables of the
    // environment: the site is always reached directly.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.connect_timeout_sec);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.stall_timeout_sec);
    // Time-outs without signals: the download runs on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A request goes out the moment it is written, its last piece too: over
    // a kept connection, a small write held back until the other end has
    // acknowledged the one before waits for a delayed ACK on every page.
    curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);
    // The Debian build also trusts the system's certificate folder
    // (CURLOPT_CAPATH), so replacing the bundle file with the given one adds
    // that authority rather than trusting it alone.
    if (!options.ca_file.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, options.ca_file.c_str());
    }
    if (options.fresh_connections) {
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    }
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
}

ErrorKind TransferErrorKind(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_CONNECT:
            return ErrorKind::kCannotConnect;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return ErrorKind::kNameNotFound;
        case CURLE_OPERATION_TIMEDOUT:
            return ErrorKind::kTimedOut;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
            return ErrorKind::kCutShort;
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return ErrorKind::kRedirect;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return ErrorKind::kTls;
        default:
            return ErrorKind::kNetwork;
    }
}

// A whole number of seconds from the environment, or fallback.
long SecondsFromEnvironment(const char* name, long fallback) {
    return static_cast<long>(
        WholeNumberFromEnvironment(name, 1, kMaxTimeoutSec).value_or(fallback));
}

}  // namespace

DownloadOptions DownloadOptions::FromEnvironment() {
    DownloadOptions options;
    options.connect_timeout_sec =
        SecondsFromEnvironment("PALVENOR_CONNECT_TIMEOUT", options.connect_timeout_sec);
    options.stall_timeout_sec =
        SecondsFromEnvironment("PALVENOR_STALL_TIMEOUT", options.stall_timeout_sec);
    const char* ca_file = std::getenv("PALVENOR_CA_FILE");
    if (ca_file != nullptr) {
        options.ca_file = ca_file;
    }
    const char* fresh = std::getenv("PALVENOR_FRESH_CONNECTIONS");
    options.fresh_connections = fresh != nullptr && std::string_view(fresh) == "1";
    return options;
}

struct Downloader::Session {
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        if (curl != nullptr) {
            curl_easy_cleanup(curl);
        }
    }

    CURL* curl = nullptr;
};

Downloader::Downloader(DownloadOptions options) : options_(std::move(options)) {}

Downloader::~Downloader() = default;

DownloadResult Downloader::Fetch(const std::string& url, PageFile& page_file,
                                 std::string* page_copy) {
    // A failed download must never leave the page of an earlier one behind:
    // the answer overwrites the page file when it begins, and an attempt
    // that never got an answer removes it. (Deleting and creating the file
    // for each of thousands of pages costs more than rewriting it.)
    DownloadResult result;
    if (session_ == nullptr && InitCurl()) {
        auto session = std::make_unique<Session>();
        session->curl = curl_easy_init();
        if (session->curl != nullptr) {
            session_ = std::move(session);
        }
    }
    if (session_ == nullptr) {
        page_file.Remove();
        result.transfer = Error{ErrorKind::kNetwork, url, curl_easy_strerror(CURLE_FAILED_INIT)};
        return result;
    }
    CURL* curl = session_->curl;
    Transfer transfer(page_file, page_copy);
    transfer.max_body_bytes = options_.max_page_bytes;
    char error_buffer[CURL_ERROR_SIZE] = {};
    SetOptions(curl, url, options_, transfer, error_buffer);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.http_status);
    // Back to the defaults for the next page, keeping the connection and the
    // TLS session: the handle lets go of this call's transfer, and forgets
    // how many dead kept connections it has replaced, a count libcurl would
    // otherwise add up over the whole run and give up at the sixth.
    curl_easy_reset(curl);
    transfer.page.Close();

    result.retry_after_sec = transfer.final_answer ? transfer.retry_after_sec : -1;
    if (transfer.too_large) {
        result.transfer = Error{ErrorKind::kTooLarge, url, {}};
    } else if (code != CURLE_OK) {
        result.transfer = Error{TransferErrorKind(code), url,
                                error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code)};
    }
    if (!transfer.page.opened() || transfer.too_large) {
        page_file.Remove();
    }
    result.page_file = transfer.page.status();
    result.page_copied = transfer.page.copied() && !transfer.too_large;
    return result;
}

}  // namespace palvenor
