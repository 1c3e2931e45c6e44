/*
 * Turns proxy addresses given as text or found in the environment into a ProxyServer, and decides
 * whether a url goes through one. ParseProxyServer does the reading: it takes off the scheme, a
 * closing slash and the credentials in that order, then leaves host and port to TakeHostAndPort.
 * ParseProxyChoice and EnvironmentProxyFor both end in it; the first passes its error on, the
 * second takes it as no proxy. Nothing here keeps state or opens a connection, and the environment
 * is reached only through the lookup the caller passes.
 */
#include "core/download/proxy.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/base/whole_number.h"
#include "core/text/cp932_text.h"

namespace palvenor {
namespace {

constexpr std::string_view kSchemeSeparator = "://";
constexpr int kDefaultPort = 80;

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for a
// negative char, which a byte above 127 can be.
std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

// Gives 0 to 15, or -1 for anything but a hex digit, which PercentDecoded takes as a malformed
// escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "%40" and the like; nullopt for a '%' not followed by two hex digits.
std::optional<std::string> PercentDecoded(std::string_view text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Both digits must lie inside the text: for "%4", i is 0 and 2 >= 2, so it is refused
        // before text[i + 2] is read.
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // "%40" gives 4 * 16 + 0 = 64, an '@'. The loop's own ++i steps over the '%', so only the
        // two digits are skipped here.
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// The address as a person may see it: whatever stands before the last '@'
// of the part after the scheme is a user name and password.
std::string WithoutCredentials(std::string_view text) {
    const size_t scheme_end = text.find(kSchemeSeparator);
    const size_t authority = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
    // Stopping at the first '/' after the scheme keeps an '@' in a path from counting as the end
    // of a password.
    const size_t authority_end = text.find('/', authority);
    const size_t at = text.substr(0, authority_end).rfind('@');
    if (at == std::string_view::npos || at < authority) {
        return std::string(text);
    }
    return std::string(text.substr(0, authority)) + std::string(text.substr(at + 1));
}

bool IsHostCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

bool IsIpv6Character(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

// "host", "host:port", "[v6]" or "[v6]:port" into the server.
bool TakeHostAndPort(std::string_view text, ProxyServer& server) {
    std::string_view port_text;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        // close == 1 is "[]", brackets with nothing in them. Only the characters are checked, not
        // whether they form a valid IPv6 address.
        if (close == std::string_view::npos || close == 1 ||
            !std::all_of(text.begin() + 1, text.begin() + close, IsIpv6Character)) {
            return false;
        }
        // The brackets stay on the host, so that Shown() can put ":port" after it without its
        // colons running into the address.
        server.host = std::string(text.substr(0, close + 1));
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') {
            return false;
        }
        port_text = rest.empty() ? rest : rest.substr(1);
    } else {
        const size_t colon = text.find(':');
        const std::string_view host = text.substr(0, colon);
        if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostCharacter)) {
            return false;
        }
        server.host = Lowered(host);
        port_text = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
        if (colon != std::string_view::npos && port_text.empty()) {
            return false;
        }
    }
    if (port_text.empty()) {
        server.port = kDefaultPort;
        return true;
    }
    // When no port can be read, 0 is stored and false returned; ParseProxyServer then drops the
    // half-filled server.
    const std::optional<long long> port = ParseWholeNumber(std::string(port_text), 1, 65535);
    server.port = static_cast<int>(port.value_or(0));
    return port.has_value();
}

// Splits at the first ':' before decoding, so a colon in a user name has to be written %3A, while
// a password may hold bare ones: "a:b:c" is user "a" and password "b:c". Without a colon the
// password is empty. The server is touched only once both halves have decoded.
bool TakeCredentials(std::string_view text, ProxyServer& server) {
    const size_t colon = text.find(':');
    std::optional<std::string> user = PercentDecoded(text.substr(0, colon));
    std::optional<std::string> password = PercentDecoded(
        colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1));
    if (!user || !password) {
        return false;
    }
    server.user = *std::move(user);
    server.password = *std::move(password);
    return true;
}

// The host of an address such as "https://host:port/path", lowered.
std::string HostOf(std::string_view url) {
    const size_t scheme_end = url.find(kSchemeSeparator);
    std::string_view rest = scheme_end == std::string_view::npos ? url : url.substr(scheme_end + 3);
    // The path, query and fragment go first, so that an '@' or ':' in them is not taken for part
    // of the host.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos) {
        rest = rest.substr(at + 1);
    }
    if (!rest.empty() && rest.front() == '[') {
        // The brackets are kept, as TakeHostAndPort keeps them. A missing ']' gives npos + 1,
        // which is 0, and so an empty host.
        return Lowered(rest.substr(0, rest.find(']') + 1));
    }
    return Lowered(rest.substr(0, rest.find(':')));
}

// One entry of no_proxy against a host: "*", the host itself, or a domain
// above it, with or without a leading dot; a port on the entry is not
// looked at.
bool NoProxyEntryMatches(std::string_view entry, const std::string& host) {
    entry = TrimView(entry);
    if (entry == "*") {
        return true;
    }
    // A bracketed IPv6 entry has colons of its own, so it is not cut at the first one.
    if (!entry.empty() && entry.front() != '[') {
        entry = entry.substr(0, entry.find(':'));
    }
    while (!entry.empty() && entry.front() == '.') {
        entry.remove_prefix(1);
    }
    if (entry.empty()) {
        return false;
    }
    const std::string domain = Lowered(entry);
    return host == domain ||
           (host.size() > domain.size() &&
            host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
            host[host.size() - domain.size() - 1] == '.');
}

bool NoProxyNames(const std::string& list, const std::string& host) {
    size_t start = 0;
    // The end of the list counts as a comma, and the step past it makes start size() + 1, which
    // ends the loop. An empty list is one empty entry, which matches no host.
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        if (NoProxyEntryMatches(std::string_view(list).substr(start, comma - start), host)) {
            return true;
        }
        start = comma + 1;
    }
    return false;
}

// Takes the names in order of preference. A variable set to nothing counts as unset, so the next
// name is tried.
std::string FirstSet(const EnvironmentLookup& lookup, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (std::string value = lookup(name); !value.empty()) {
            return value;
        }
    }
    return {};
}

}  // namespace

std::string ProxyServer::Shown() const {
    return "http://" + host + ":" + std::to_string(port);
}

Result<ProxyServer> ParseProxyServer(std::string_view text) {
    // Built before anything is cut away, so that each failure below reports the same full value,
    // without its credentials.
    const Error malformed{ErrorKind::kBadArgument, WithoutCredentials(text), {}};
    text = TrimView(text);
    std::string_view rest = text;
    if (const size_t scheme_end = text.find(kSchemeSeparator);
        scheme_end != std::string_view::npos) {
        if (Lowered(text.substr(0, scheme_end)) != "http") {
            return malformed;
        }
        rest = text.substr(scheme_end + 3);
    }
    const size_t slash = rest.find('/');
    if (slash != std::string_view::npos && slash + 1 != rest.size()) {
        return malformed;
    }
    std::string_view authority = rest.substr(0, slash);
    ProxyServer server;
    // The last '@' ends the credentials, so a bare one in the password is kept: "u:p@q@host"
    // splits into "u:p@q" and "host".
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
        if (!TakeCredentials(authority.substr(0, at), server)) {
            return malformed;
        }
        authority = authority.substr(at + 1);
    }
    if (!TakeHostAndPort(authority, server)) {
        return malformed;
    }
    return server;
}

Result<ProxyChoice> ParseProxyChoice(std::string_view text) {
    const std::string word = Lowered(TrimView(text));
    if (word.empty() || word == "none") {
        return ProxyChoice{};
    }
    if (word == "system") {
        return ProxyChoice{ProxyMode::kSystem, {}};
    }
    // The text goes on as given, not as word: lowering it would change the user name and password.
    Result<ProxyServer> server = ParseProxyServer(text);
    if (!server) {
        return server.error();
    }
    return ProxyChoice{ProxyMode::kNamed, *std::move(server)};
}

std::optional<ProxyServer> EnvironmentProxyFor(const std::string& url,
                                               const EnvironmentLookup& lookup) {
    const bool secure = StartsWithIgnoreCase(url, "https:");
    std::string value = secure ? FirstSet(lookup, {"https_proxy", "HTTPS_PROXY"})
                               : FirstSet(lookup, {"http_proxy"});
    if (value.empty()) {
        value = FirstSet(lookup, {"all_proxy", "ALL_PROXY"});
    }
    if (value.empty() || NoProxyNames(FirstSet(lookup, {"no_proxy", "NO_PROXY"}), HostOf(url))) {
        return std::nullopt;
    }
    Result<ProxyServer> server = ParseProxyServer(value);
    if (!server) {
        return std::nullopt;
    }
    return *std::move(server);
}

// A kind not listed here counts as no, so a new ErrorKind has to be added by hand if a proxy could
// help with it.
bool ProxyMightReach(const Error& site_lost) {
    switch (site_lost.kind) {
        case ErrorKind::kCannotConnect:
        case ErrorKind::kNameNotFound:
        case ErrorKind::kTimedOut:
            return true;
        default:
            return false;
    }
}

}  // namespace palvenor
