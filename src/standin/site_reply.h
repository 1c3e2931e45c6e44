// What the site answers to a request, before any fault is applied.
#pragma once

#include <string>

#include "standin/directory.h"
#include "standin/routes.h"

namespace palvenor::standin {

struct Reply {
    int status = 200;
    std::string body;
};

// List pages for every list request (0 entries for codes that name no area),
// detail pages for known serials, 404 for everything else.
Reply NormalReply(const Directory& directory, const Route& route);

// A list that announces 100000 entries but lists only 3 real ones: the
// area's first, topped up from the 23 wards of Tokyo.
Reply OverAnnouncedList(const Directory& directory, int area_index);

}  // namespace palvenor::standin
