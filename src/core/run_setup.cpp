/*
 * Builds the RunConfig for a run from the caller's inputs, the saved settings and the environment,
 * or gives the error that keeps the run from starting. A value from the caller comes first; the
 * other sources fill in only when it is absent. AssembleRun ties the steps together and settles
 * areas and site address before PreparePageFile, so a refused run makes no page file folder.
 */
#include "core/run_setup.h"

#include <cstdlib>
#include <utility>

#include "core/download.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/site.h"
#include "core/whole_number.h"

namespace palvenor {

namespace {

// An empty value counts as none, wherever it comes from.
std::string FindSiteBase(const std::optional<std::string>& explicit_value,
                         const std::string& settings_path) {
    // The first non-empty source wins and the later ones are not looked at: a malformed address
    // here is not skipped for the next source but goes to NormalizeSiteBase as it is.
    if (explicit_value && !explicit_value->empty()) {
        return *explicit_value;
    }
    const char* from_environment = std::getenv("PALVENOR_SITE_BASE");
    if (from_environment != nullptr && *from_environment != '\0') {
        return from_environment;
    }
    if (std::string from_settings = LoadSiteBaseSetting(settings_path); !from_settings.empty()) {
        return from_settings;
    }
    return PALVENOR_BUILTIN_SITE_BASE;
}

}  // namespace

Result<std::string> ResolveSiteBase(const std::optional<std::string>& explicit_value,
                                    const std::string& settings_path) {
    return NormalizeSiteBase(FindSiteBase(explicit_value, settings_path));
}

std::optional<std::chrono::milliseconds> DelayFromEnvironment() {
    const auto ms = WholeNumberFromEnvironment("PALVENOR_DELAY_MS", 0, RunConfig::kMaxDelayMs);
    if (!ms) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(*ms);
}

std::string PreparePageFile() {
    std::string path = DefaultPageFilePath();
    // A folder that cannot be made shows on the first page, as a page file
    // that cannot be written.
    if (const std::string folder = DirectoryOf(path); !folder.empty()) {
        static_cast<void>(MakeDirectories(folder));
    }
    return path;
}

Result<RunConfig> AssembleRun(const RunInputs& inputs) {
    const std::string settings_path = DefaultSettingsPath();
    RunConfig config;
    // A list that is given but empty does not fall back to the saved ticks; it ends in
    // kNoAreaSelected below.
    config.areas = inputs.areas ? *inputs.areas : LoadAreaTicks(settings_path);
    if (config.areas.empty()) {
        return Error{ErrorKind::kNoAreaSelected, {}, {}};
    }
    Result<std::string> site_base = ResolveSiteBase(inputs.site_base, settings_path);
    if (!site_base) {
        return site_base.error();
    }
    config.site_base = *std::move(site_base);
    config.output_path = inputs.output_path;
    config.page_file_path = PreparePageFile();
    // With neither an explicit delay nor one from the environment, the 300 ms already in config
    // stay.
    config.delay = inputs.delay ? *inputs.delay : DelayFromEnvironment().value_or(config.delay);
    config.download = DownloadOptions::FromEnvironment();
    return config;
}

}  // namespace palvenor
