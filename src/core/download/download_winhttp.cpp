// The pages of the site fetched into the page file with WinHTTP: one GET at a
// time, directly or through the proxy chosen, on a session kept for the whole
// run, whose pool keeps the connection and the TLS session from page to page.
//
// The session is asynchronous so that the fetching thread never blocks in
// WinHTTP: it waits for each call in short slices, asking the stop check and
// the page's deadline between them, and abandons a call by closing its
// request handle, which WinHTTP documents as the way to cancel an
// asynchronous request (closing a synchronous one from another thread is a
// race it warns against).
#include <windows.h>
// Order matters: the security headers need windows.h first.
#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>

#include "core/download/download.h"
#include "core/download/download_answer.h"
#include "core/download/pem_certificate_windows.h"
#include "core/download/proxy_system_windows.h"
#include "core/download/user_agent.h"
#include "core/system/system_message_windows.h"
#include "core/text/cp932_text.h"
#include "core/text/wide_text.h"

namespace palvenor {
namespace {

constexpr DWORD kReceiveBufferSize = 16 * 1024;
constexpr int kMaxRedirects = 10;
// The most of a followed answer's body read to keep its connection.
constexpr DWORD kMaxDroppedBody = 64 * 1024;
// Winsock's own codes, which Wine gives where Windows gives
// ERROR_WINHTTP_TIMEOUT and, for a connection reset while the request is
// sent, ERROR_WINHTTP_CONNECTION_ERROR.
constexpr DWORD kSocketTimedOut = 10060;
constexpr DWORD kSocketReset = 10054;
// How often a wait asks the stop check and looks at the page's deadline.
constexpr DWORD kPollMs = 100;

struct InternetCloser {
    void operator()(void* handle) const { WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetCloser>;

struct ChainCloser {
    void operator()(const CERT_CHAIN_CONTEXT* chain) const { CertFreeCertificateChain(chain); }
};
using Chain = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainCloser>;

struct StoreCloser {
    void operator()(void* store) const { CertCloseStore(store, 0); }
};
using Store = std::unique_ptr<void, StoreCloser>;

struct Address {
    std::wstring host;
    INTERNET_PORT port = 0;
    bool secure = false;
    std::wstring path;  // with the query
};

// Windows and Wine name the same failures by different numbers: both sets
// are listed.
ErrorKind KindOf(DWORD error) {
    switch (error) {
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return ErrorKind::kCannotConnect;
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return ErrorKind::kNameNotFound;
        case ERROR_WINHTTP_TIMEOUT:
        case kSocketTimedOut:
            return ErrorKind::kTimedOut;
        case ERROR_WINHTTP_CONNECTION_ERROR:
        case kSocketReset:
            return ErrorKind::kCutShort;
        case ERROR_WINHTTP_REDIRECT_FAILED:
            return ErrorKind::kRedirect;
        // An address WinHTTP will not send says nothing of the site: it is
        // that page's own fault. A redirect to one is told apart in Send.
        case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
        case ERROR_WINHTTP_INVALID_URL:
            return ErrorKind::kBadArgument;
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
        case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
        case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
        case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED:
            return ErrorKind::kTls;
        // No status line came: nothing answered, as when a dead backend
        // stands behind a live front end.
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
        default:
            return ErrorKind::kNetwork;
    }
}

// The system's words for a WinHTTP or socket error, with its number.
std::string ErrorText(DWORD error) {
    const std::string words = SystemMessage(error, L"winhttp.dll");
    const std::string number = "error " + std::to_string(error);
    return words.empty() ? number : words + " (" + number + ")";
}

Error FailureOf(DWORD error, const std::string& url) {
    return Error{KindOf(error), url, ErrorText(error), error};
}

Result<Address> CrackAddress(const std::string& url) {
    const std::wstring wide = Widen(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) {
        return FailureOf(GetLastError(), url);
    }
    Address address;
    address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    address.port = parts.nPort;
    address.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    address.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    address.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (address.path.empty()) {
        address.path = L"/";
    }
    return address;
}

bool SetNumber(HINTERNET handle, DWORD option, DWORD value) {
    return WinHttpSetOption(handle, option, &value, sizeof value) != FALSE;
}

DWORD Milliseconds(long seconds) {
    return static_cast<DWORD>(seconds) * 1000;
}

// A header's value as text; nullopt when the answer has none.
std::optional<std::wstring> HeaderText(HINTERNET request, DWORD query) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                        WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        return std::nullopt;
    }
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    value.resize(size / sizeof(wchar_t));
    return value;
}

long StatusOf(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return 0;
    }
    return static_cast<long>(status);
}

// The length the answer announces; -1 for none (chunked, or read to the end).
long long ContentLength(HINTERNET request) {
    const std::optional<std::wstring> text = HeaderText(request, WINHTTP_QUERY_CONTENT_LENGTH);
    if (!text || text->empty() || text->find_first_not_of(L"0123456789") != std::wstring::npos) {
        return -1;
    }
    return std::stoll(*text);
}

long RetryAfter(HINTERNET request) {
    const std::optional<std::wstring> text = HeaderText(request, WINHTTP_QUERY_RETRY_AFTER);
    return text ? ParseRetryAfter(Narrow(*text)) : -1;
}

// Whether the server's chain ends in the system's trust or in the extra
// authority. The host name and the dates were checked by WinHTTP already.
bool ChainTrusted(HINTERNET request, const CERT_CONTEXT* authority) {
    const CERT_CONTEXT* server_raw = nullptr;
    DWORD size = sizeof server_raw;
    if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &server_raw, &size) ||
        server_raw == nullptr) {
        return false;
    }
    const Certificate server(server_raw);
    const Store extra(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
    if (extra == nullptr ||
        !CertAddCertificateContextToStore(extra.get(), authority, CERT_STORE_ADD_ALWAYS, nullptr)) {
        return false;
    }
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    const CERT_CHAIN_CONTEXT* chain_raw = nullptr;
    if (!CertGetCertificateChain(nullptr, server.get(), nullptr, extra.get(), &parameters, 0,
                                 nullptr, &chain_raw)) {
        return false;
    }
    const Chain chain(chain_raw);
    const DWORD errors = chain->TrustStatus.dwErrorStatus;
    if (errors == CERT_TRUST_NO_ERROR) {
        return true;
    }
    if ((errors & ~static_cast<DWORD>(CERT_TRUST_IS_UNTRUSTED_ROOT)) != 0 || chain->cChain == 0) {
        return false;
    }
    const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
    const CERT_CONTEXT* root = simple->rgpElement[simple->cElement - 1]->pCertContext;
    return CertCompareCertificate(X509_ASN_ENCODING, root->pCertInfo, authority->pCertInfo) !=
           FALSE;
}

// Wine's WinHttpTimeToSystemTime takes any text, reading what it cannot
// parse as a date long past. Every form of HTTP-date names the month before
// the time of day.
bool HasMonthAndTime(const std::string& text) {
    static const std::regex kShape(R"((jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[^:]*)"
                                   R"(\d\d:\d\d:\d\d)",
                                   std::regex::icase);
    return std::regex_search(text, kShape);
}

}  // namespace

std::optional<std::time_t> ParseHttpDate(const std::string& text) {
    SYSTEMTIME when{};
    if (!HasMonthAndTime(text) || !WinHttpTimeToSystemTime(Widen(text).c_str(), &when)) {
        return std::nullopt;
    }
    FILETIME file_time{};
    if (!SystemTimeToFileTime(&when, &file_time)) {
        return std::nullopt;
    }
    // FILETIME counts 100 ns steps from 1601; time_t seconds from 1970.
    constexpr long long kEpochGap = 11644473600LL;
    const long long steps =
        static_cast<long long>(file_time.dwHighDateTime) << 32 | file_time.dwLowDateTime;
    return static_cast<std::time_t>(steps / 10000000LL - kEpochGap);
}

namespace {

// One asynchronous call at a time on a request, and what WinHTTP reported
// when it completed. The status callback holds one reference until the
// request handle has closed, the fetching thread the other, so a call
// abandoned by a stop may complete after Fetch has returned.
class Call {
public:
    static Call* Make() { return new Call(); }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    void Complete(DWORD error, DWORD bytes) {
        error_ = error;
        bytes_ = bytes;
        SetEvent(done_);
    }
    void Release() {
        if (refs_.fetch_sub(1) == 1) {
            delete this;
        }
    }
    // Waits up to ms for the call under way; false when it has not completed.
    bool Wait(DWORD ms) const { return WaitForSingleObject(done_, ms) == WAIT_OBJECT_0; }
    DWORD error() const { return error_; }
    DWORD bytes() const { return bytes_; }
    // Where a read puts its bytes: it must outlive an abandoned read.
    char* buffer() { return buffer_; }

private:
    Call() : done_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~Call() { CloseHandle(done_); }

    HANDLE done_;
    std::atomic<int> refs_{2};
    DWORD error_ = 0;
    DWORD bytes_ = 0;
    char buffer_[kReceiveBufferSize];
};

struct CallReleaser {
    void operator()(Call* call) const { call->Release(); }
};
using CallRef = std::unique_ptr<Call, CallReleaser>;

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, void* info, DWORD length) {
    auto* call = reinterpret_cast<Call*>(context);
    if (call == nullptr) {
        return;
    }
    switch (status) {
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
            call->Complete(0, 0);
            break;
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            call->Complete(0, length);
            break;
        case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
            call->Complete(0, *static_cast<DWORD*>(info));
            break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
            call->Complete(static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError, 0);
            break;
        case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
            call->Release();
            break;
        default:
            break;
    }
}

// What ends a wait besides the call completing: the user's stop and the
// page's deadline.
struct Limits {
    const TransferStop& stop;
    std::chrono::steady_clock::time_point deadline;
    bool stopped = false;

    bool StopNow() {
        stopped = stopped || (stop && stop());
        return stopped;
    }
};

// The failure a wait ends in when no completion came: the stop, or the
// page's time running out.
constexpr DWORD kStoppedError = ERROR_WINHTTP_OPERATION_CANCELLED;

// Waits for the call just started; 0 when it succeeded, else why not. A call
// still under way when this returns is abandoned with its request handle.
DWORD Await(const Call& call, Limits& limits) {
    while (!call.Wait(kPollMs)) {
        if (limits.StopNow()) {
            return kStoppedError;
        }
        if (std::chrono::steady_clock::now() >= limits.deadline) {
            return ERROR_WINHTTP_TIMEOUT;
        }
    }
    return call.error();
}

// Starts a call (false: it failed at once, error in GetLastError) and waits.
DWORD Run(const Call& call, Limits& limits, BOOL started) {
    return started ? Await(call, limits) : GetLastError();
}

// One read of the body; the bytes are in call.buffer(), none at its end. It
// asks first how much has come and reads no more: Wine's WinHttpReadData
// waits in the calling thread, even on an asynchronous session, for the
// rest of what it was asked for, where no stop check can reach it.
DWORD ReadOnce(HINTERNET request, Call& call, Limits& limits) {
    if (const DWORD error = Run(call, limits, WinHttpQueryDataAvailable(request, nullptr));
        error != 0 || call.bytes() == 0) {
        return error;
    }
    const DWORD ready = std::min<DWORD>(call.bytes(), kReceiveBufferSize);
    return Run(call, limits, WinHttpReadData(request, call.buffer(), ready, nullptr));
}

// One request on its way: the handles and the failure, if any.
struct Exchange {
    Internet connection;
    Internet request;
    CallRef call;
    DWORD error = 0;
};

// Authentication stays off unless a proxy may ask for it: the site itself is
// never answered with the user's credentials.
void SetRequestOptions(HINTERNET request, const DownloadOptions& options, bool extra_authority,
                       bool proxy_authentication) {
    SetNumber(request, WINHTTP_OPTION_DISABLE_FEATURE,
              WINHTTP_DISABLE_COOKIES |
                  (proxy_authentication ? 0 : WINHTTP_DISABLE_AUTHENTICATION) |
                  (options.fresh_connections ? WINHTTP_DISABLE_KEEP_ALIVE : 0));
    // Redirects are followed here, not by WinHTTP: Wine's follows one to
    // file: as a path on the same site.
    SetNumber(request, WINHTTP_OPTION_REDIRECT_POLICY, WINHTTP_OPTION_REDIRECT_POLICY_NEVER);
    // Wine ends a wait for the answer's headers only by this option, not by
    // the receive time-out of WinHttpSetTimeouts; Windows honours both.
    SetNumber(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT,
              Milliseconds(options.stall_timeout_sec));
    SetNumber(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, Milliseconds(options.stall_timeout_sec));
    SetNumber(request, WINHTTP_OPTION_SEND_TIMEOUT, Milliseconds(options.stall_timeout_sec));
    SetNumber(request, WINHTTP_OPTION_CONNECT_TIMEOUT, Milliseconds(options.connect_timeout_sec));
    SetNumber(request, WINHTTP_OPTION_RESOLVE_TIMEOUT, Milliseconds(options.connect_timeout_sec));
    if (extra_authority) {
        // The chain is checked against the extra authority once the answer
        // has come, before anything of it is kept.
        SetNumber(request, WINHTTP_OPTION_SECURITY_FLAGS, SECURITY_FLAG_IGNORE_UNKNOWN_CA);
    }
}

// The request handle, with its call: the status callback's reference is
// handed over with the context value, and given back when the handle closes.
bool OpenRequest(Exchange& exchange, const Address& address) {
    exchange.request.reset(WinHttpOpenRequest(
        exchange.connection.get(), L"GET", address.path.c_str(), nullptr, WINHTTP_NO_REFERER,
        WINHTTP_DEFAULT_ACCEPT_TYPES, address.secure ? WINHTTP_FLAG_SECURE : 0));
    if (exchange.request == nullptr) {
        return false;
    }
    Call* call = Call::Make();
    exchange.call.reset(call);
    auto context = reinterpret_cast<DWORD_PTR>(call);
    if (!WinHttpSetOption(exchange.request.get(), WINHTTP_OPTION_CONTEXT_VALUE, &context,
                          sizeof context)) {
        call->Release();  // the callback will never see it
        return false;
    }
    return true;
}

// Reads the short body of an answer that is followed: a request handle
// closed before its body has been read takes its connection with it.
void DropBody(Exchange& exchange, Limits& limits) {
    Call& call = *exchange.call;
    for (DWORD dropped = 0; dropped < kMaxDroppedBody; dropped += call.bytes()) {
        if (ReadOnce(exchange.request.get(), call, limits) != 0 || call.bytes() == 0) {
            return;
        }
    }
}

// The proxy asked who the user is: the user and password given with its
// address answer, or for the system's proxy the signed-in user's own
// credentials, as the office's single sign-on expects. False when there is
// nothing to answer with.
bool AnswerProxyChallenge(HINTERNET request, const ProxyServer& proxy, bool system_proxy) {
    DWORD supported = 0;
    DWORD first = 0;
    DWORD target = 0;
    if (!WinHttpQueryAuthSchemes(request, &supported, &first, &target)) {
        return false;
    }
    if (proxy.HasCredentials()) {
        const std::wstring user = Widen(proxy.user);
        const std::wstring password = Widen(proxy.password);
        for (DWORD scheme : {WINHTTP_AUTH_SCHEME_BASIC, WINHTTP_AUTH_SCHEME_DIGEST,
                             WINHTTP_AUTH_SCHEME_NEGOTIATE, WINHTTP_AUTH_SCHEME_NTLM}) {
            if ((supported & scheme) != 0) {
                return WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_PROXY, scheme,
                                             user.c_str(), password.c_str(), nullptr) != FALSE;
            }
        }
        return false;
    }
    if (!system_proxy) {
        return false;
    }
    SetNumber(request, WINHTTP_OPTION_AUTOLOGON_POLICY, WINHTTP_AUTOLOGON_SECURITY_LEVEL_LOW);
    for (DWORD scheme : {WINHTTP_AUTH_SCHEME_NEGOTIATE, WINHTTP_AUTH_SCHEME_NTLM}) {
        if ((supported & scheme) != 0) {
            return WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_PROXY, scheme, nullptr,
                                         nullptr, nullptr) != FALSE;
        }
    }
    return false;
}

// Given before the request goes out, the proxy's user and password answer
// its first challenge inside WinHTTP, without a round trip through here.
void SetProxyCredentials(HINTERNET request, const ProxyServer& proxy) {
    std::wstring user = Widen(proxy.user);
    std::wstring password = Widen(proxy.password);
    WinHttpSetOption(request, WINHTTP_OPTION_PROXY_USERNAME, user.data(),
                     static_cast<DWORD>(user.size()));
    WinHttpSetOption(request, WINHTTP_OPTION_PROXY_PASSWORD, password.data(),
                     static_cast<DWORD>(password.size()));
}

DWORD SendAndReceive(const Call& call, HINTERNET request, Limits& limits) {
    DWORD error =
        Run(call, limits,
            WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                               0, 0, reinterpret_cast<DWORD_PTR>(&call)));
    if (error == 0) {
        error = Run(call, limits, WinHttpReceiveResponse(request, nullptr));
    }
    return error;
}

// How the pages go: the proxy, if any, and whether it is the system's.
struct Route {
    std::optional<ProxyServer> proxy;
    bool system_proxy = false;
};

Exchange SendOnce(HINTERNET internet, const Address& address, const DownloadOptions& options,
                  bool extra_authority, const Route& route, Limits& limits) {
    Exchange exchange;
    exchange.connection.reset(WinHttpConnect(internet, address.host.c_str(), address.port, 0));
    if (exchange.connection == nullptr || !OpenRequest(exchange, address)) {
        exchange.error = GetLastError();
        return exchange;
    }
    HINTERNET request = exchange.request.get();
    const Call& call = *exchange.call;
    SetRequestOptions(request, options, extra_authority, route.proxy.has_value());
    if (route.proxy && route.proxy->HasCredentials()) {
        SetProxyCredentials(request, *route.proxy);
    }
    exchange.error = SendAndReceive(call, request, limits);
    // Asked once: a proxy that refuses the answer refuses the user.
    if (exchange.error == 0 && route.proxy && StatusOf(request) == 407 &&
        AnswerProxyChallenge(request, *route.proxy, route.system_proxy)) {
        DropBody(exchange, limits);
        exchange.error = SendAndReceive(call, request, limits);
    }
    return exchange;
}

// A kept connection that the server closed under the request: nothing came.
bool LostOnKeptConnection(DWORD error) {
    return error == ERROR_WINHTTP_CONNECTION_ERROR || error == kSocketReset ||
           error == ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
}

// Reads the body into the answer until its end, the size cap, a failure or
// a stop. A stop is asked before every read, not only while one waits: a
// server dripping bytes completes every read quickly. A body that has come
// to its announced length is kept whatever a stop says.
Status ReadBody(Exchange& exchange, long long announced, Answer& answer, Limits& limits,
                const std::string& url) {
    Call& call = *exchange.call;
    for (;;) {
        const bool whole = announced >= 0 && answer.body_bytes() >= announced;
        if (!whole && limits.StopNow()) {
            return FailureOf(kStoppedError, url);
        }
        if (const DWORD error = ReadOnce(exchange.request.get(), call, limits); error != 0) {
            return FailureOf(error, url);
        }
        if (call.bytes() == 0 || !answer.TakeBody(call.buffer(), call.bytes())) {
            return {};
        }
    }
}

// A header block that is followed rather than kept, as libcurl does.
bool IsFollowed(long status, bool has_location) {
    return status >= 300 && status < 400 && status != 304 && has_location;
}

// The scheme a Location begins with, lower-cased; empty for a relative one.
std::string SchemeOf(std::string_view location) {
    const size_t colon = location.find(':');
    if (colon == std::string_view::npos || colon == 0 || location.find_first_of("/?#") < colon) {
        return {};
    }
    std::string scheme(location.substr(0, colon));
    for (char& c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return {};
        }
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

// The address a Location names, read against the address that gave it;
// only http and https are followed.
Result<std::string> RedirectTarget(const std::string& from, const std::string& url,
                                   std::string_view location) {
    location = TrimView(location);
    const std::string scheme = SchemeOf(location);
    if (!scheme.empty()) {
        if (scheme != "http" && scheme != "https") {
            return Error{ErrorKind::kRedirect, url, "redirect to " + scheme + ": not followed"};
        }
        // What went over https must not be asked for again in the clear.
        if (scheme == "http" && StartsWithIgnoreCase(from, "https:")) {
            return Error{ErrorKind::kRedirect, url, "redirect from https to http: not followed"};
        }
        return std::string(location);
    }
    const size_t host_start = from.find("://") + 3;
    if (location.substr(0, 2) == "//") {
        return from.substr(0, host_start - 2) + std::string(location);
    }
    const size_t path_start = std::min(from.find('/', host_start), from.size());
    if (!location.empty() && location.front() == '/') {
        return from.substr(0, path_start) + std::string(location);
    }
    const std::string path = from.substr(0, from.find_first_of("?#", path_start));
    const size_t last_slash = path.rfind('/');
    const std::string folder = last_slash == std::string::npos || last_slash < path_start
                                   ? path + "/"
                                   : path.substr(0, last_slash + 1);
    return folder + std::string(location);
}

// Tells the outcome; whatever a stop cut off is dropped.
DownloadResult Finish(Answer& answer, const std::string& url, long status, Status transfer,
                      const Limits& limits, PageFile& page_file) {
    if (limits.stopped) {
        answer.Abandon();
    }
    return answer.End(url, status, std::move(transfer), page_file);
}

// Keeps the answer: its body into the page file, checked against the
// length it announced.
DownloadResult ReadAnswer(Exchange& exchange, const std::string& url, long status, Answer& answer,
                          Limits& limits, PageFile& page_file) {
    HINTERNET request = exchange.request.get();
    answer.Begin(RetryAfter(request));
    const long long announced = ContentLength(request);
    Status transfer = ReadBody(exchange, announced, answer, limits, url);
    if (transfer.ok() && !answer.too_large() && announced >= 0 && answer.body_bytes() < announced) {
        transfer = Error{ErrorKind::kCutShort, url,
                         "body ended after " + std::to_string(answer.body_bytes()) + " of " +
                             std::to_string(announced) + " bytes"};
    }
    return Finish(answer, url, status, std::move(transfer), limits, page_file);
}

// The proxy for url, or none.
Route RouteFor(const ProxyChoice& choice, const std::string& url) {
    switch (choice.mode) {
        case ProxyMode::kNamed:
            return {choice.server, false};
        case ProxyMode::kSystem:
            return {SystemProxyFor(url), true};
        case ProxyMode::kDirect:
            break;
    }
    return {};
}

// A failure through a proxy that is the proxy's: it could not be found or
// reached. WinHTTP resolves only the proxy's name when there is one.
Error ThroughProxy(Error error, const Route& route) {
    if (route.proxy && (error.system_code == ERROR_WINHTTP_CANNOT_CONNECT ||
                        error.system_code == ERROR_WINHTTP_NAME_NOT_RESOLVED)) {
        error.kind = ErrorKind::kProxyUnreachable;
        error.detail = route.proxy->Shown();
    }
    return error;
}

// The TLS session with the site stands: an answer on it is the site's.
bool TunnelOpen(HINTERNET request) {
    const CERT_CONTEXT* certificate = nullptr;
    DWORD size = sizeof certificate;
    if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &certificate, &size) ||
        certificate == nullptr) {
        return false;
    }
    CertFreeCertificateContext(certificate);
    return true;
}

// The proxy's own refusal (407) or gateway failure (502, 504): on a plain
// request, or on a secure one whose tunnel never opened. Through a proxy
// the site's own 502 on plain http looks the same, and is taken for the
// proxy's, by far the likelier.
std::optional<ErrorKind> ProxyStatus(long status, HINTERNET request, bool secure) {
    if (status != 407 && status != 502 && status != 504) {
        return std::nullopt;
    }
    if (secure && TunnelOpen(request)) {
        return std::nullopt;
    }
    return status == 407 ? ErrorKind::kProxyAuth : ErrorKind::kProxyFailed;
}

Internet OpenInternet(const DownloadOptions& options, const Route& route) {
    const std::wstring proxy_name =
        route.proxy ? Widen(route.proxy->host + ":" + std::to_string(route.proxy->port))
                    : std::wstring();
    Internet internet(
        WinHttpOpen(Widen(kUserAgent).c_str(),
                    route.proxy ? WINHTTP_ACCESS_TYPE_NAMED_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY,
                    route.proxy ? proxy_name.c_str() : WINHTTP_NO_PROXY_NAME,
                    WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    if (internet != nullptr && WinHttpSetStatusCallback(internet.get(), OnStatus,
                                                        WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS |
                                                            WINHTTP_CALLBACK_FLAG_HANDLES,
                                                        0) == WINHTTP_INVALID_STATUS_CALLBACK) {
        internet.reset();
    }
    if (internet != nullptr) {
        const int connect_ms = static_cast<int>(Milliseconds(options.connect_timeout_sec));
        const int stall_ms = static_cast<int>(Milliseconds(options.stall_timeout_sec));
        WinHttpSetTimeouts(internet.get(), connect_ms, connect_ms, stall_ms, stall_ms);
    }
    return internet;
}

}  // namespace

struct Downloader::Session {
    // Sends the request for address and waits for the answer's headers; url
    // is the page asked for, named in failures.
    Result<Exchange> Send(const std::string& address, const std::string& url,
                          const DownloadOptions& options, Limits& limits);
    // Fetches url into the answer, following its redirects.
    DownloadResult Follow(const std::string& url, Answer& answer, Limits& limits,
                          PageFile& page_file, const DownloadOptions& options);

    Internet internet;
    Route route;
    Certificate authority;  // the extra one of ca_file, if any
    // A request has been answered on this session, so a connection may be
    // kept in its pool.
    bool answered_before = false;
};

Result<Exchange> Downloader::Session::Send(const std::string& address, const std::string& url,
                                           const DownloadOptions& options, Limits& limits) {
    const Result<Address> parts = CrackAddress(address);
    if (!parts.ok()) {
        // The page's own address is its own fault; one a redirect named is
        // the redirect's.
        const ErrorKind kind = address == url ? parts.error().kind : ErrorKind::kRedirect;
        return Error{kind, url, parts.error().system_text, parts.error().system_code};
    }
    const bool extra = authority != nullptr && parts.value().secure;
    Exchange exchange = SendOnce(internet.get(), parts.value(), options, extra, route, limits);
    if (exchange.error != 0 && LostOnKeptConnection(exchange.error) && answered_before &&
        !limits.stopped) {
        exchange = SendOnce(internet.get(), parts.value(), options, extra, route, limits);
    }
    if (exchange.error != 0) {
        return ThroughProxy(FailureOf(exchange.error, url), route);
    }
    answered_before = true;
    if (extra && !ChainTrusted(exchange.request.get(), authority.get())) {
        return FailureOf(ERROR_WINHTTP_SECURE_INVALID_CA, url);
    }
    return exchange;
}

DownloadResult Downloader::Session::Follow(const std::string& url, Answer& answer, Limits& limits,
                                           PageFile& page_file, const DownloadOptions& options) {
    std::string current = url;
    for (int redirects = 0;; ++redirects) {
        Result<Exchange> exchange = Send(current, url, options, limits);
        if (!exchange.ok()) {
            return Finish(answer, url, 0, exchange.error(), limits, page_file);
        }
        HINTERNET request = exchange.value().request.get();
        const long status = StatusOf(request);
        if (const std::optional<ErrorKind> kind =
                route.proxy ? ProxyStatus(status, request, StartsWithIgnoreCase(current, "https:"))
                            : std::nullopt) {
            DropBody(exchange.value(), limits);
            static_cast<void>(Finish(answer, url, 0, {}, limits, page_file));
            return ProxyFailed(Error{*kind, route.proxy->Shown(), "HTTP " + std::to_string(status)},
                               page_file);
        }
        const std::optional<std::wstring> location = HeaderText(request, WINHTTP_QUERY_LOCATION);
        if (!IsFollowed(status, location && !location->empty())) {
            return ReadAnswer(exchange.value(), url, status, answer, limits, page_file);
        }
        if (redirects == kMaxRedirects) {
            return Finish(answer, url, status,
                          Error{ErrorKind::kRedirect, url,
                                "more than " + std::to_string(kMaxRedirects) + " redirects"},
                          limits, page_file);
        }
        Result<std::string> target = RedirectTarget(current, url, Narrow(*location));
        if (!target.ok()) {
            return Finish(answer, url, status, target.error(), limits, page_file);
        }
        DropBody(exchange.value(), limits);
        current = std::move(target.value());
    }
}

Downloader::Downloader(DownloadOptions options) : options_(std::move(options)) {}

Downloader::~Downloader() = default;

DownloadResult Downloader::Fetch(const std::string& url, PageFile& page_file,
                                 std::string* page_copy, const TransferStop& stop) {
    Answer answer(page_file, page_copy, options_.max_page_bytes);
    if (session_ == nullptr || options_.fresh_connections) {
        auto session = std::make_unique<Session>();
        session->route = RouteFor(options_.proxy, url);
        session->internet = OpenInternet(options_, session->route);
        if (session->internet == nullptr) {
            return answer.End(url, 0, FailureOf(GetLastError(), url), page_file);
        }
        if (!options_.ca_file.empty()) {
            session->authority = LoadPemCertificate(options_.ca_file);
        }
        session_ = std::move(session);
    }
    Limits limits{
        stop, std::chrono::steady_clock::now() + std::chrono::seconds(options_.page_timeout_sec)};
    return session_->Follow(url, answer, limits, page_file, options_);
}

}  // namespace palvenor
