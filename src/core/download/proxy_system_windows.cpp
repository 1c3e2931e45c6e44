// The system's proxy on Windows: the current user's Internet settings, read
// through WinHTTP, which also runs a configuration script or detection.
#include "core/download/proxy_system_windows.h"

#include <windows.h>
#include <winhttp.h>

#include <cwctype>
#include <memory>
#include <string_view>

#include "core/download/user_agent.h"
#include "core/text/wide_text.h"

namespace palvenor {
namespace {

// The strings WinHTTP hands over are the caller's to free.
struct GlobalString {
    // Owned by the struct and freed with it. Copying is deleted because two owners would free the
    // same string twice.
    LPWSTR text = nullptr;
    GlobalString() = default;
    GlobalString(const GlobalString&) = delete;
    GlobalString& operator=(const GlobalString&) = delete;
    ~GlobalString() {
        if (text != nullptr) {
            GlobalFree(text);
        }
    }
    bool empty() const { return text == nullptr || *text == L'\0'; }
};

struct UserSettings {
    bool auto_detect = false;
    GlobalString script;  // the configuration script's address
    GlobalString proxy;
    GlobalString bypass;
};

// Each pointer goes straight into a GlobalString, which frees it from then on. The settings must
// come in fresh: writing over a string already held would leak it. If the call fails the defaults
// stay, which read as nothing configured.
void ReadUserSettings(UserSettings& settings) {
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) {
        return;
    }
    settings.auto_detect = config.fAutoDetect != FALSE;
    settings.script.text = config.lpszAutoConfigUrl;
    settings.proxy.text = config.lpszProxy;
    settings.bypass.text = config.lpszProxyBypass;
}

struct HandleCloser {
    void operator()(void* handle) const { WinHttpCloseHandle(handle); }
};

bool WildcardMatches(std::wstring_view pattern, std::wstring_view text) {
    if (pattern.empty()) {
        return text.empty();
    }
    if (pattern.front() == L'*') {
        for (size_t skip = 0; skip <= text.size(); ++skip) {
            if (WildcardMatches(pattern.substr(1), text.substr(skip))) {
                return true;
            }
        }
        return false;
    }
    return !text.empty() && std::towlower(pattern.front()) == std::towlower(text.front()) &&
           WildcardMatches(pattern.substr(1), text.substr(1));
}

// The bypass list: entries apart by ';' or spaces, '*' wildcards, and
// "<local>" for any host without a dot.
bool Bypassed(std::wstring_view list, std::wstring_view host) {
    size_t start = 0;
    while (start < list.size()) {
        // For the last entry find_first_of gives npos. Taking the list's size instead keeps end +
        // 1 from wrapping round to 0, which would start the list over without end.
        const size_t end = std::min(list.find_first_of(L"; \t", start), list.size());
        const std::wstring_view entry = list.substr(start, end - start);
        if ((entry == L"<local>" && host.find(L'.') == std::wstring_view::npos) ||
            (!entry.empty() && WildcardMatches(entry, host))) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// One proxy of a WinHTTP proxy list ("host:port", "http=host:port;https=...",
// several apart by ';' or spaces): the first for the scheme, or the first
// without one.
std::optional<ProxyServer> PickProxy(std::wstring_view list, bool secure) {
    // For "http=a:80;https=b:81" and a secure url, the first entry is passed over as another
    // scheme's and b:81 is returned.
    const std::wstring_view scheme = secure ? L"https=" : L"http=";
    std::optional<ProxyServer> plain;
    size_t start = 0;
    while (start < list.size()) {
        const size_t end = std::min(list.find_first_of(L"; \t", start), list.size());
        std::wstring_view entry = list.substr(start, end - start);
        start = end + 1;
        const size_t equals = entry.find(L'=');
        const bool for_scheme =
            equals != std::wstring_view::npos && entry.substr(0, equals + 1) == scheme;
        if (equals != std::wstring_view::npos && !for_scheme) {
            continue;
        }
        Result<ProxyServer> server =
            ParseProxyServer(Narrow(std::wstring(for_scheme ? entry.substr(equals + 1) : entry)));
        // An entry for the scheme ends the search at once, even after a plain one. A plain one is
        // only remembered, since a better one may follow. Entries that cannot be parsed, empty
        // ones included, are passed over.
        if (server && for_scheme) {
            return *std::move(server);
        }
        if (server && !plain) {
            plain = *std::move(server);
        }
    }
    return plain;
}

std::wstring HostOf(const std::wstring& url) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A length of -1 with a null pointer asks for the host's place and length inside url rather
    // than a copy. The pointer found leads into url and has no null at the host's end, so the
    // length must go with it.
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) {
        return {};
    }
    return std::wstring(parts.lpszHostName, parts.dwHostNameLength);
}

// What a configuration script or detection names for url; nullopt when
// neither gives a proxy.
std::optional<ProxyServer> AutomaticProxyFor(const std::wstring& url, const UserSettings& settings,
                                             bool secure) {
    // The session serves this one look-up and is closed on whichever return is taken.
    std::unique_ptr<void, HandleCloser> session(
        WinHttpOpen(Widen(kUserAgent).c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                    WINHTTP_NO_PROXY_BYPASS, 0));
    if (session == nullptr) {
        return std::nullopt;
    }
    // Script and detection can both be asked for in one call; SystemProxyFor comes here only when
    // at least one of them is set.
    WINHTTP_AUTOPROXY_OPTIONS options{};
    if (!settings.script.empty()) {
        options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = settings.script.text;
    }
    if (settings.auto_detect) {
        options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    // A script on the office's own server may ask who the user is.
    options.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO info{};
    if (!WinHttpGetProxyForUrl(session.get(), url.c_str(), &options, &info)) {
        return std::nullopt;
    }
    // Both strings are taken over before the result is judged, so that the early return below
    // frees them too.
    GlobalString proxy;
    GlobalString bypass;
    proxy.text = info.lpszProxy;
    bypass.text = info.lpszProxyBypass;
    if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY || proxy.empty()) {
        return std::nullopt;
    }
    return PickProxy(proxy.text, secure);
}

}  // namespace

std::optional<ProxyServer> SystemProxyFor(const std::string& url) {
    UserSettings settings;
    ReadUserSettings(settings);
    const std::wstring wide = Widen(url);
    const bool secure = url.rfind("https:", 0) == 0;
    // Finding nothing automatically is not final: the fixed proxy below still gets its turn.
    if (settings.auto_detect || !settings.script.empty()) {
        if (std::optional<ProxyServer> found = AutomaticProxyFor(wide, settings, secure)) {
            return found;
        }
    }
    // The url is taken apart for its host only when there is a bypass list to hold it against.
    if (settings.proxy.empty() ||
        (!settings.bypass.empty() && Bypassed(settings.bypass.text, HostOf(wide)))) {
        return std::nullopt;
    }
    return PickProxy(settings.proxy.text, secure);
}

// Looks only at what is set, without running a script or reading the bypass list, so true does not
// promise that SystemProxyFor finds a proxy for a given url.
bool SystemProxyConfigured() {
    UserSettings settings;
    ReadUserSettings(settings);
    return settings.auto_detect || !settings.script.empty() || !settings.proxy.empty();
}

}  // namespace palvenor
