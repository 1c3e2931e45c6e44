// The pages of the site fetched into the page file with libcurl's easy
// interface: one GET at a time, directly or through the proxy chosen, on a
// handle kept for the whole run so that its connection and TLS session serve
// page after page.
#include <curl/curl.h>

#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

#include "core/download/download.h"
#include "core/download/download_answer.h"
#include "core/download/user_agent.h"
#include "core/system/environment.h"
#include "core/text/cp932_text.h"

namespace palvenor {
namespace {

// libcurl hands over at most this much at a time: the body streams to disk.
constexpr long kReceiveBufferSize = 16 * 1024;
constexpr long kMaxRedirects = 10;
constexpr char kAllowedProtocols[] = "http,https";

// What one call learns while the answer comes in. The header fields describe
// the header block being read; a block that libcurl follows as a redirect (or
// a 1xx interim answer) is replaced by the next one.
struct Transfer {
    Transfer(CURL* handle, PageFile& page_file, std::string* page_copy, long long max_body_bytes,
             const TransferStop& stop_check)
        : curl(handle), answer(page_file, page_copy, max_body_bytes), stop(stop_check) {}
    CURL* curl;
    Answer answer;
    const TransferStop& stop;
    bool stopped = false;
    // A page asked for over https was sent on to plain http.
    bool downgraded = false;
    long status = 0;
    bool has_location = false;
    long retry_after_sec = -1;
};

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

bool RequestIsSecure(CURL* curl) {
    const char* current = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &current);
    return current != nullptr && StartsWithIgnoreCase(current, "https:");
}

void TakeHeaderLine(Transfer& t, std::string_view line) {
    if (StartsWithIgnoreCase(line, "HTTP/")) {
        t.status = ParseStatus(line);
        t.has_location = false;
        t.retry_after_sec = -1;
    } else if (StartsWithIgnoreCase(line, "Location:")) {
        const std::string_view target = TrimView(line.substr(9));
        t.has_location = !target.empty();
        t.downgraded = StartsWithIgnoreCase(target, "http:") && RequestIsSecure(t.curl);
    } else if (StartsWithIgnoreCase(line, "Retry-After:")) {
        t.retry_after_sec = ParseRetryAfter(line.substr(12));
    } else if (TrimView(line).empty() && !IsFollowed(t)) {
        t.answer.Begin(t.retry_after_sec);
    }
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (!transfer.answer.begun()) {
        TakeHeaderLine(transfer, std::string_view(data, size * count));
    }
    // What went over https must not be asked for again in the clear, where
    // anyone on the way can read or change it. Returning less stops libcurl.
    if (transfer.downgraded && IsFollowed(transfer)) {
        return 0;
    }
    return size * count;
}

// Returning less than offered stops libcurl: past the size limit.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    return transfer.answer.TakeBody(data, bytes) ? bytes : 0;
}

// libcurl calls this at least once a second while it waits, and after every
// read; a non-zero return aborts the transfer. A body that has come whole is
// kept: the stop then takes effect after it, as between pages.
int OnProgress(void* user, curl_off_t body_total, curl_off_t body_now, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (body_total > 0 && body_now >= body_total) {
        return 0;
    }
    transfer.stopped = transfer.stop();
    return transfer.stopped ? 1 : 0;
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

// The proxy for url, or none. The system's is read from the environment
// here rather than by libcurl, so that a failure can name the proxy it
// went through.
std::optional<ProxyServer> ProxyFor(const ProxyChoice& choice, const std::string& url) {
    switch (choice.mode) {
        case ProxyMode::kNamed:
            return choice.server;
        case ProxyMode::kSystem:
            return EnvironmentProxyFor(url, [](const char* name) { return EnvironmentText(name); });
        case ProxyMode::kDirect:
            break;
    }
    return std::nullopt;
}

void SetProxy(CURL* curl, const std::optional<ProxyServer>& proxy) {
    // An empty proxy makes libcurl ignore the proxy variables of the
    // environment: the choice is ours alone.
    if (!proxy) {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        return;
    }
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy->Shown().c_str());
    if (proxy->HasCredentials()) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxy->user.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxy->password.c_str());
    }
}

void SetOptions(CURL* curl, const std::string& url, const DownloadOptions& options,
                const std::optional<ProxyServer>& proxy, Transfer& transfer, char* error_buffer) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, AgentHeader());
    SetProxy(curl, proxy);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.connect_timeout_sec);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.stall_timeout_sec);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.page_timeout_sec);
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
    if (transfer.stop) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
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
            return ErrorKind::kCutShort;
        // An address the library will not send says nothing of the site: it
        // is that page's own fault (a serial with a space or a control byte).
        case CURLE_URL_MALFORMAT:
        case CURLE_BAD_FUNCTION_ARGUMENT:
            return ErrorKind::kBadArgument;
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
        // Closed before any status line: nothing answered, as when a dead
        // backend stands behind a live front end.
        case CURLE_GOT_NOTHING:
        default:
            return ErrorKind::kNetwork;
    }
}

// What the proxy itself failed at, if anything: it could not be found or
// reached, it refused or failed the tunnel for https, or it answered a plain
// http request with its own refusal (407) or a gateway failure (502, 504).
// Through a proxy those two statuses are taken for the proxy's: the site's
// own would look the same, and a proxy that cannot reach the site is by far
// the likelier.
std::optional<ErrorKind> ProxyFailure(CURLcode code, long connect_code, long status,
                                      bool tunnelled) {
    if (code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_CONNECT) {
        return ErrorKind::kProxyUnreachable;
    }
    if (code != CURLE_OK && connect_code >= 300) {
        return connect_code == 407 ? ErrorKind::kProxyAuth : ErrorKind::kProxyFailed;
    }
    if (!tunnelled && status == 407) {
        return ErrorKind::kProxyAuth;
    }
    if (!tunnelled && (status == 502 || status == 504)) {
        return ErrorKind::kProxyFailed;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::time_t> ParseHttpDate(const std::string& text) {
    const time_t when = curl_getdate(text.c_str(), nullptr);
    if (when == -1) {
        return std::nullopt;
    }
    return when;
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
                                 std::string* page_copy, const TransferStop& stop) {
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
    Transfer transfer(curl, page_file, page_copy, options_.max_page_bytes, stop);
    char error_buffer[CURL_ERROR_SIZE] = {};
    const std::optional<ProxyServer> proxy = ProxyFor(options_.proxy, url);
    SetOptions(curl, url, options_, proxy, transfer, error_buffer);
    const CURLcode code = curl_easy_perform(curl);
    long http_status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &http_status);
    long connect_code = 0;
    curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connect_code);
    const bool tunnelled = RequestIsSecure(curl);
    // Back to the defaults for the next page, keeping the connection and the
    // TLS session: the handle lets go of this call's transfer, and forgets
    // how many dead kept connections it has replaced, a count libcurl would
    // otherwise add up over the whole run and give up at the sixth.
    curl_easy_reset(curl);

    if (code == CURLE_ABORTED_BY_CALLBACK && transfer.stopped) {
        transfer.answer.Abandon();
    }
    Status failure;
    if (transfer.downgraded && IsFollowed(transfer)) {
        failure = Error{ErrorKind::kRedirect, url, "redirect from https to http: not followed"};
    } else if (code != CURLE_OK) {
        failure = Error{TransferErrorKind(code), url,
                        error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code)};
    }
    DownloadResult answered = transfer.answer.End(url, http_status, std::move(failure), page_file);
    if (const std::optional<ErrorKind> kind =
            proxy ? ProxyFailure(code, connect_code, http_status, tunnelled) : std::nullopt) {
        const std::string words =
            code != CURLE_OK
                ? std::string(error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code))
                : "HTTP " + std::to_string(http_status);
        return ProxyFailed(Error{*kind, proxy->Shown(), words}, page_file);
    }
    return answered;
}

}  // namespace palvenor
