// What a run started from the window needs besides the user's choices.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/search_run.h"

namespace palvenor::ui {

// PALVENOR_DELAY_MS when it holds a whole number of milliseconds (0 or more),
// else nullopt.
std::optional<std::chrono::milliseconds> DelayFromEnvironment();

// The site address to use, or the message for the user when there is none
// or it is malformed.
struct SiteBaseChoice {
    std::string site_base;
    std::string error;
    bool missing = false;  // set nowhere at all
};
SiteBaseChoice ChooseSiteBase();

RunConfig MakeRunConfig(const std::string& site_base, const std::string& output_path,
                        std::vector<int> areas);

}  // namespace palvenor::ui
