/*
 * Turns a request target into the page it asks for. ParseTarget cuts the target at the first
 * question mark, ParseQuery makes a map of the rest, and the path picks the kind; for a list,
 * AreaOf then looks up the area codes. Keys and values are compared as received, without
 * percent-decoding, and an unknown path leaves the default Route, of kind Other.
 */
#include "standin/routes.h"

#include <map>

#include "core/config/areas.h"

namespace palvenor::standin {

namespace {

using Query = std::map<std::string, std::string, std::less<>>;

// Empty parameters ("?&") are skipped; a repeated key keeps its first value.
Query ParseQuery(std::string_view query) {
    Query params;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (part.empty()) {
            continue;
        }
        // Split at the first equals sign: a=b=c gives key a and value b=c, and a alone gives an
        // empty value.
        const size_t eq = part.find('=');
        const std::string_view key = part.substr(0, eq);
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : part.substr(eq + 1);
        params.emplace(std::string(key), std::string(value));
    }
    return params;
}

std::string Value(const Query& params, std::string_view key) {
    const auto it = params.find(key);
    return it == params.end() ? std::string{} : it->second;
}

int AreaOf(const Query& params) {
    if (Value(params, "search") != "2" || Value(params, "display_flag") != "1") {
        return -1;
    }
    // area=3&pref=13&expref=43 gives 3:13:43, and without expref 3:13. An expref that is present
    // but empty still adds its colon, which makes 3:13: a different code.
    std::string code = Value(params, "area") + ":" + Value(params, "pref");
    if (params.contains("expref")) {
        code += ":" + Value(params, "expref");
    }
    for (int i = 0; i < kAreaCount; ++i) {
        if (code == AreaCodes[i]) {
            return i;
        }
    }
    return -1;
}

}  // namespace

Route ParseTarget(std::string_view target) {
    const size_t mark = target.find('?');
    const std::string_view path = target.substr(0, mark);
    const Query params =
        ParseQuery(mark == std::string_view::npos ? std::string_view{} : target.substr(mark + 1));
    Route route;
    if (path == "/area/search1.php") {
        route.kind = Route::Kind::List;
        route.area_index = AreaOf(params);
    } else if (path == "/area/search2.php") {
        route.kind = Route::Kind::Detail;
        if (Value(params, "search") == "2" && Value(params, "kensaku") == "1") {
            route.office_serial = Value(params, "office_serial");
            route.serial = Value(params, "serial");
        }
    }
    return route;
}

}  // namespace palvenor::standin
