#include "ui/run_setup.h"

#include <string_view>

#include "core/error_text.h"
#include "core/paths.h"
#include "core/site.h"
#include "core/whole_number.h"

namespace palvenor::ui {

std::optional<std::chrono::milliseconds> DelayFromEnvironment() {
    const auto ms = WholeNumberFromEnvironment("PALVENOR_DELAY_MS", 0, RunConfig::kMaxDelayMs);
    if (!ms) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(*ms);
}

SiteBaseChoice ChooseSiteBase() {
    SiteBaseChoice choice;
    const std::string raw = FindSiteBase("", DefaultSettingsPath());
    if (Result<std::string> normalized = NormalizeSiteBase(raw)) {
        choice.site_base = *normalized;
    } else {
        choice.error = ErrorMessage(normalized.error().kind);
    }
    choice.missing = raw.empty();
    return choice;
}

RunConfig MakeRunConfig(const std::string& site_base, const std::string& output_path,
                        std::vector<int> areas) {
    RunConfig config;
    config.site_base = site_base;
    config.output_path = output_path;
    config.page_file_path = DefaultPageFilePath();
    config.areas = std::move(areas);
    if (auto delay = DelayFromEnvironment()) {
        config.delay = *delay;
    }
    config.download = DownloadOptions::FromEnvironment();
    return config;
}

}  // namespace palvenor::ui
