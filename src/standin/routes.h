// Which page a request target asks for.
#pragma once

#include <string>
#include <string_view>

namespace palvenor::standin {

struct Route {
    enum class Kind { List, Detail, Other };
    Kind kind = Kind::Other;
    // List: the area the codes name, or -1 (the site then lists nothing).
    int area_index = -1;
    // Detail: both empty when the query lacks one of its fixed parameters.
    std::string office_serial;
    std::string serial;
};

// target: path and query as received, e.g.
// "/area/search1.php?&search=2&display_flag=1&area=3&pref=13&expref=43".
Route ParseTarget(std::string_view target);

}  // namespace palvenor::standin
