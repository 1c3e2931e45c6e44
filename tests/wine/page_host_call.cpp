/*
 * Makes one blocking HTTP request to the page host through WinHTTP and returns its answer or the
 * reason there was none. CallPageHost reads the host's port afresh from the address file, opens
 * session, connection and request, the later from the earlier, then sends, waits for the headers
 * and reads the body to its end. A failed step leaves status 0 and a text in error, while an HTTP
 * status such as 404 counts as an answer. Nothing is kept between calls.
 */
#include "page_host_call.h"

#include <stdlib.h>
#include <windows.h>
#include <winhttp.h>

#include <fstream>

namespace palvenor::test {

namespace {

// Every wait of a call ends within this; the host answers at once.
constexpr int kTimeoutMs = 15000;

// Owns one WinHTTP handle, or none after a failed open. Copying is barred because two owners would
// close the handle twice.
struct Handle {
    explicit Handle(HINTERNET h) : handle(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (handle != nullptr) {
            WinHttpCloseHandle(handle);
        }
    }
    HINTERNET handle;
};

std::wstring Ascii(const std::string& text) {
    // Widens byte by byte, which is right for ASCII only; UTF-8 sequences would not be decoded.
    return std::wstring(text.begin(), text.end());
}

// Call right after the step that failed, before anything can change its error.
std::string Failed(const std::string& step) {
    const DWORD error = GetLastError();
    return step + " failed with error " + std::to_string(error);
}

// The port from "http://127.0.0.1:PORT"; 0 when the file does not hold one.
INTERNET_PORT HostPort(std::string& error) {
    const char* file = getenv("PALVENOR_PAGE_HOST");
    if (file == nullptr || *file == '\0') {
        error = "PALVENOR_PAGE_HOST is not set";
        return 0;
    }
    std::string address;
    // A file that cannot be opened leaves address empty, which ends as port 0 below.
    std::getline(std::ifstream(file, std::ios::binary), address);
    const size_t colon = address.rfind(':');
    const int port = colon == std::string::npos ? 0 : std::atoi(address.c_str() + colon + 1);
    // The range is checked before the cast to 16 bits, which would turn 70000 into 4464.
    if (port <= 0 || port > 65535) {
        error = std::string("no page host address in ") + file;
        return 0;
    }
    return static_cast<INTERNET_PORT>(port);
}

// Wine ends a wait for the answer's headers only by this option, not by
// the receive time-out of WinHttpSetTimeouts.
void LimitWaits(HINTERNET session, HINTERNET request) {
    WinHttpSetTimeouts(session, kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs);
    DWORD limit = kTimeoutMs;
    WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &limit, sizeof limit);
}

// Appends up to 8192 bytes a round until a read of 0 bytes marks the end. On false, body keeps
// what had arrived.
bool ReadBody(HINTERNET request, std::string& body) {
    for (;;) {
        char buffer[8192];
        DWORD read = 0;
        if (!WinHttpReadData(request, buffer, sizeof buffer, &read)) {
            return false;
        }
        if (read == 0) {
            return true;
        }
        body.append(buffer, read);
    }
}

}  // namespace

HostAnswer CallPageHost(const wchar_t* verb, const std::string& path, const std::string& body) {
    HostAnswer answer;
    const INTERNET_PORT port = HostPort(answer.error);
    if (port == 0) {
        return answer;
    }
    // The three handles are closed in reverse order of declaration: request, connection, session.
    // Going without a proxy keeps calls to the loopback address direct.
    const Handle session(WinHttpOpen(L"palvenor-tests", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                     WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    // After a failed open the later steps are skipped, so the one test of request covers all
    // three, and no further open replaces the error that Failed reports.
    const Handle connection(session.handle == nullptr
                                ? nullptr
                                : WinHttpConnect(session.handle, L"127.0.0.1", port, 0));
    const Handle request(connection.handle == nullptr
                             ? nullptr
                             : WinHttpOpenRequest(connection.handle, verb, Ascii(path).c_str(),
                                                  nullptr, WINHTTP_NO_REFERER,
                                                  WINHTTP_DEFAULT_ACCEPT_TYPES, 0));
    if (request.handle == nullptr) {
        answer.error = Failed("opening a request to the page host");
        return answer;
    }
    LimitWaits(session.handle, request.handle);
    const DWORD size = static_cast<DWORD>(body.size());
    // The size is passed twice, as the length of this data and as the total, so the whole body
    // goes out with this call and needs no WinHttpWriteData.
    if (!WinHttpSendRequest(request.handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            const_cast<char*>(body.data()), size, size, 0) ||
        !WinHttpReceiveResponse(request.handle, nullptr)) {
        answer.error = Failed("asking the page host for " + path);
        return answer;
    }
    DWORD status = 0;
    DWORD status_size = sizeof status;
    // The number flag has the status stored as a DWORD instead of text.
    if (!WinHttpQueryHeaders(request.handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size,
                             WINHTTP_NO_HEADER_INDEX) ||
        !ReadBody(request.handle, answer.body)) {
        answer.error = Failed("reading the page host's answer for " + path);
        return answer;
    }
    // Set last, so that a body that breaks off still counts as no answer, although the status had
    // been read.
    answer.status = static_cast<int>(status);
    return answer;
}

}  // namespace palvenor::test
