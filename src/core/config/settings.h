// The settings file kst.ini: the areas ticked in the window and, where the
// user keeps them there, the site address and the proxy. Its section and keys are spelled
// here only.
#pragma once

#include <string>
#include <vector>

#include "core/base/result.h"

namespace palvenor {

// The indexes of the ticked areas, ascending; none when the file or the value
// is missing. The value holds one character per area in list order, '1' for
// a ticked one; anything else, and characters past the list, tick nothing.
std::vector<int> LoadAreaTicks(const std::string& settings_path);

// Stores which areas are ticked, as LoadAreaTicks reads them; the rest of the
// file stays as it is.
Status SaveAreaTicks(const std::string& settings_path, const std::vector<int>& ticked);

// The site address as the user wrote it; empty when there is none.
std::string LoadSiteBaseSetting(const std::string& settings_path);

// Keeps a site address for the runs to come.
Status SaveSiteBaseSetting(const std::string& settings_path, const std::string& site_base);

// The proxy as written: empty (direct), "system", or an address.
std::string LoadProxySetting(const std::string& settings_path);

Status SaveProxySetting(const std::string& settings_path, const std::string& proxy);

}  // namespace palvenor
