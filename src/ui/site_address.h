// The site address as the window knows it: where the address of a run comes
// from, and the dialog in which the user types it, first when none is set
// and again after a run that could not reach the site.
#pragma once

#include <optional>
#include <string>

#include "core/run/run_setup.h"
#include "ui/desktop.h"

namespace palvenor::ui {

// The address a run uses, normalised, and where it was found.
struct SiteAddress {
    std::string value;
    SiteBaseSource source = SiteBaseSource::kBuiltIn;
    std::string origin;  // the source in words, as FindSiteBase gives it

    // The user set it in the window, or can: it lives in the settings file.
    bool Changeable() const { return source == SiteBaseSource::kSettings; }
};

// A site address that cannot be used: the sentence, then the value as it
// was found.
std::string SiteBaseErrorText(const Error& error);

// The dialog's check: a typed address that NormalizeSiteBase takes passes;
// a host without a scheme comes back as https://host for the user to confirm
// or put right; anything else keeps the text with the reason.
std::optional<TextProblem> CheckSiteAddress(const std::string& typed);

// The dialog, its field holding `current`, the prompt saying where the
// address is kept.
TextRequest SiteAddressRequest(const std::string& settings_path, const std::string& current);

// Asks in the dialog and keeps the answer in the settings file; a failure to
// keep it is told with `not_saved` and the file's path. The normalised
// address, or nullopt when the user cancelled.
std::optional<std::string> AskSiteAddress(Desktop& desktop, WindowHandle parent,
                                          const std::string& settings_path,
                                          const std::string& current, const char* not_saved);

// The address for the next run: where the settings resolve it, else asked
// for once and kept. Nullopt when no run may start: the user cancelled, or
// was told what is wrong with the address set outside the window.
std::optional<SiteAddress> SiteAddressForRun(Desktop& desktop, WindowHandle parent,
                                             const std::string& settings_path);

}  // namespace palvenor::ui
