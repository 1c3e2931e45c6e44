/*
 * Passes the window's run preparation on to the core functions and turns their results into plain
 * values.
 */
#include "ui/run_setup.h"

#include <utility>

#include "core/error_text.h"
#include "core/paths.h"
#include "core/run_setup.h"

namespace palvenor::ui {

std::optional<std::chrono::milliseconds> DelayFromEnvironment() {
    // The qualifier is needed: the bare name would find this very function in palvenor::ui and
    // recurse without end.
    return palvenor::DelayFromEnvironment();
}

SiteBaseChoice ChooseSiteBase() {
    SiteBaseChoice choice;
    if (Result<std::string> normalized = ResolveSiteBase(std::nullopt, DefaultSettingsPath())) {
        choice.site_base = *normalized;
    } else {
        choice.error = ErrorMessage(normalized.error().kind);
        choice.missing = normalized.error().kind == ErrorKind::kSiteBaseMissing;
    }
    return choice;
}

RunConfig MakeRunConfig(const std::string& site_base, const std::string& output_path,
                        std::vector<int> areas) {
    // The window checks the areas and the address before it asks for the file.
    Result<RunConfig> config =
        AssembleRun({site_base, std::move(areas), output_path, std::nullopt});
    // A failure gives a default RunConfig and drops the error, so callers must pass inputs already
    // checked.
    return config ? *std::move(config) : RunConfig{};
}

}  // namespace palvenor::ui
