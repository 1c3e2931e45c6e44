// The directory site: where it is and which addresses we ask it for.
#include "core/site/site.h"

#include <cctype>
#include <cstdlib>

#include "core/config/areas.h"
#include "core/text/cp932_text.h"
#include "core/text/text_clean.h"

namespace palvenor {

namespace {

// Neither is a prefix of the other, so the order of the tries does not matter. A match is returned
// in this spelling, whatever case the input used.
constexpr std::string_view kSchemes[] = {"http://", "https://"};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// An empty text does not count as digits, which is what refuses the port of "host:".
bool IsAllDigits(std::string_view text) {
    for (char c : text) {
        if (!IsDigit(c)) {
            return false;
        }
    }
    return !text.empty();
}

// Host names are taken in their ASCII form only: a name with other letters
// must be given in its punycode spelling.
bool IsHostNameChar(char c) {
    // Without the cast a byte from 0x80 up could reach isalnum as a negative value, for which its
    // behaviour is undefined.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

bool IsHostName(std::string_view host) {
    // The last test refuses an empty label inside the name, as in "a..b"; a single dot at the end
    // passes.
    if (host.empty() || host.front() == '.' || host.front() == '-' ||
        host.find("..") != std::string_view::npos) {
        return false;
    }
    for (char c : host) {
        if (!IsHostNameChar(c)) {
            return false;
        }
    }
    return true;
}

// The inside of "[...]": hex groups and colons, with an IPv4 tail allowed.
bool IsIpv6Literal(std::string_view inside) {
    if (inside.find(':') == std::string_view::npos) {
        return false;
    }
    for (char c : inside) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') {
            return false;
        }
    }
    return true;
}

bool IsPort(std::string_view port) {
    // Five digits at most keep the value within 99999, so strtol cannot overflow. "00080" passes
    // as 80, "000080" does not.
    if (!IsAllDigits(port) || port.size() > 5) {
        return false;
    }
    // The view need not end in a null character, which strtol relies on, hence the copy.
    const long value = std::strtol(std::string(port).c_str(), nullptr, 10);
    return value >= 1 && value <= 65535;
}

// "host", "host:port", "[v6]" or "[v6]:port"; nothing else.
bool IsAuthority(std::string_view authority) {
    std::string_view host = authority;
    // What follows the host, with its colon: "host:8080" splits into "host" and ":8080".
    std::string_view rest;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos || !IsIpv6Literal(authority.substr(1, close - 1))) {
            return false;
        }
        rest = authority.substr(close + 1);
    } else {
        const size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        // substr throws when it starts past the end, so a missing colon needs its own case; as the
        // length in the line above, npos simply takes the whole text. A bare "::1" has its colon
        // at 0 and fails on the empty host.
        rest = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
        if (!IsHostName(host)) {
            return false;
        }
    }
    // Text straight after the bracket, as in "[::1]x", fails here for want of a colon, and "a:b:c"
    // because "b:c" is no port.
    return rest.empty() || (rest.front() == ':' && IsPort(rest.substr(1)));
}

bool HasBlankOrControl(std::string_view text) {
    for (char c : text) {
        // As a signed char, a byte from 0x80 up would be negative and pass for a control
        // character.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) {
            return true;
        }
    }
    return false;
}

}  // namespace

Result<std::string> NormalizeSiteBase(std::string_view raw) {
    if (raw.empty()) {
        return Error{ErrorKind::kSiteBaseMissing, {}, {}};
    }
    const auto invalid = [raw] { return Error{ErrorKind::kSiteBaseInvalid, std::string(raw), {}}; };
    if (HasBlankOrControl(raw)) {
        return invalid();
    }
    for (std::string_view scheme : kSchemes) {
        if (!StartsWithIgnoreCase(raw, scheme)) {
            continue;
        }
        std::string_view authority = raw.substr(scheme.size());
        if (!authority.empty() && authority.back() == '/') {
            authority.remove_suffix(1);
        }
        if (!IsAuthority(authority)) {
            return invalid();
        }
        return std::string(scheme) + std::string(authority);
    }
    return invalid();
}

// The area query brings its own leading "&", as BuildAreaQuery makes it; an empty one leaves an
// address that names no area.
std::string ResultListAddress(std::string_view site_base, std::string_view area_query) {
    std::string address(site_base);
    address += "/area/search1.php?&search=2&display_flag=1";
    address += area_query;
    return address;
}

// Both values go in as they are, without percent-encoding: "12" and "3" give
// "&office_serial=12&serial=3&search=2&kensaku=1".
std::string DetailQuery(std::string_view office_serial, std::string_view serial) {
    std::string query = "&office_serial=";
    query += office_serial;
    query += "&serial=";
    query += serial;
    query += "&search=2&kensaku=1";
    return query;
}

std::string DetailAddress(std::string_view site_base, std::string_view detail_query) {
    std::string address(site_base);
    address += "/area/search2.php?";
    address += detail_query;
    return address;
}

std::string BuildAreaQuery(int area_index) {
    // No caller passes an index outside the list; answer one with the empty
    // query, as for a malformed code text.
    if (area_index < 0 || area_index >= kAreaCount) {
        return {};
    }
    std::vector<std::string> fields;
    SplitText(AreaCodes[area_index], ":", fields);
    // The fields stay text, so leading zeros survive: "1:02" gives "&area=1&pref=02". A count
    // other than two or three ends in the empty query.
    if (fields.size() == 2) {
        return "&area=" + fields[0] + "&pref=" + fields[1];
    }
    if (fields.size() == 3) {
        return "&area=" + fields[0] + "&pref=" + fields[1] + "&expref=" + fields[2];
    }
    return {};
}

}  // namespace palvenor
