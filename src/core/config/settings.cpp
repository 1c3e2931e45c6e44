/*
 * Loads and saves single values of one section of the settings file, with no copy kept between
 * calls. Area ticks are translated between a list of indexes and a string of '0' and '1'; the site
 * address and proxy pass through unchanged. A missing value loads as empty, and a failed save
 * shows in the returned Status.
 */
#include "core/config/settings.h"

#include <algorithm>

#include "core/config/areas.h"
#include "core/config/ini_file.h"

namespace palvenor {

namespace {

constexpr char kSection[] = "Config";
constexpr char kAreaKey[] = "Area";
constexpr char kSiteBaseKey[] = "SiteBase";
constexpr char kProxyKey[] = "Proxy";

}  // namespace

std::vector<int> LoadAreaTicks(const std::string& settings_path) {
    const std::string value = ReadIniString(settings_path, kSection, kAreaKey, "");
    std::vector<int> ticked;
    // The shorter length wins: "0110" gives 1 and 2, and areas past its end stay unticked.
    const int count = std::min(static_cast<int>(value.size()), kAreaCount);
    for (int i = 0; i < count; ++i) {
        if (value[static_cast<size_t>(i)] == '1') {
            ticked.push_back(i);
        }
    }
    return ticked;
}

Status SaveAreaTicks(const std::string& settings_path, const std::vector<int>& ticked) {
    // Starting from all '0' makes order and duplicates in ticked harmless; indexes outside the
    // list are dropped.
    std::string value(kAreaCount, '0');
    for (int area : ticked) {
        if (area >= 0 && area < kAreaCount) {
            value[static_cast<size_t>(area)] = '1';
        }
    }
    return WriteIniString(settings_path, kSection, kAreaKey, value);
}

std::string LoadSiteBaseSetting(const std::string& settings_path) {
    return ReadIniString(settings_path, kSection, kSiteBaseKey, "");
}

Status SaveSiteBaseSetting(const std::string& settings_path, const std::string& site_base) {
    return WriteIniString(settings_path, kSection, kSiteBaseKey, site_base);
}

std::string LoadProxySetting(const std::string& settings_path) {
    return ReadIniString(settings_path, kSection, kProxyKey, "");
}

Status SaveProxySetting(const std::string& settings_path, const std::string& proxy) {
    return WriteIniString(settings_path, kSection, kProxyKey, proxy);
}

}  // namespace palvenor
