/*
 * Builds the status and page for a parsed route from the directory: NormalReply gives the list,
 * detail or 404 page that fits, and OverAnnouncedList a list whose stated count does not match its
 * rows.
 */
#include "standin/site_reply.h"

#include "standin/pages.h"

namespace palvenor::standin {

namespace {

std::string AreaName(int area_index) {
    return area_index >= 0 && area_index < kAreaCount ? AreaNames[area_index] : "検索結果";
}

}  // namespace

Reply NormalReply(const Directory& directory, const Route& route) {
    switch (route.kind) {
        case Route::Kind::List: {
            const std::vector<Attorney> entries = directory.AreaEntries(route.area_index);
            return {200, ResultListPage(AreaName(route.area_index),
                                        static_cast<int>(entries.size()), entries)};
        }
        case Route::Kind::Detail:
            if (auto attorney = directory.Find(route.office_serial, route.serial)) {
                return {200, DetailPage(*attorney)};
            }
            // A serial the directory does not know ends in the 404 below.
            break;
        case Route::Kind::Other:
            break;
    }
    return {404, StatusPage(404)};
}

Reply OverAnnouncedList(const Directory& directory, int area_index) {
    std::vector<Attorney> entries;
    // The limit of 3 spans both areas: an area with a single entry gives that one, and the wards
    // add their first two.
    for (int area : {area_index, kTokyoWards}) {
        for (int i = 0; i < directory.AreaSize(area) && entries.size() < 3; ++i) {
            entries.push_back(directory.Entry(area, i));
        }
    }
    return {200, ResultListPage(AreaName(area_index), 100000, entries)};
}

}  // namespace palvenor::standin
