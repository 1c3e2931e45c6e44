/*
 * Settles the site address for a run, asking the user only when none is set. SiteAddressForRun
 * uses a configured address that passes the check, and shows an error and gives up on a malformed
 * one. For a missing one it calls AskSiteAddress, whose dialog checks the text with
 * CheckSiteAddress; the normalized answer is then saved to the settings file. Either function
 * returns nullopt when there is no address to use.
 */
#include "ui/site_address.h"

#include <utility>

#include "core/base/messages.h"
#include "core/config/settings.h"
#include "core/run/error_text.h"
#include "core/site/site.h"
#include "core/text/visible_text.h"
#include "ui/box_text.h"
#include "ui/window_texts.h"

namespace palvenor::ui {
namespace {

constexpr std::string_view kSchemeSeparator = "://";

void ShowErrorBox(Desktop& desktop, WindowHandle parent, const std::string& text) {
    desktop.ShowMessage(parent, {WrapLongRuns(text), msg::kErrorCaption, MsgButtons::Ok,
                                 MsgIcon::Information, MsgAnswer::Ok});
}

}  // namespace

std::string SiteBaseErrorText(const Error& error) {
    std::string text = ErrorMessage(error.kind);
    // The detail gets a line of its own, and only when there is one, so the message never ends in
    // an empty line.
    if (!error.detail.empty()) {
        text += "\n" + VisibleText(error.detail);
    }
    return text;
}

// A bare host is offered with https only once the user has seen why: a
// site that speaks http must not get https without the user's word.
std::optional<TextProblem> CheckSiteAddress(const std::string& typed) {
    const Result<std::string> normalized = NormalizeSiteBase(typed);
    if (normalized) {
        return std::nullopt;
    }
    if (normalized.error().kind == ErrorKind::kSiteBaseMissing) {
        return TextProblem{msg::kSiteBaseAskEmpty, typed};
    }
    // Text that already names a scheme is not given a second one: a malformed address containing
    // :// goes straight to the invalid message.
    if (typed.find(kSchemeSeparator) == std::string::npos) {
        const std::string offered = msg::kSiteBaseAskInitial + typed;
        if (NormalizeSiteBase(offered)) {
            // Still returned as a problem, although the completed address is valid: the user has
            // to accept it, and it then passes the first test above.
            return TextProblem{msg::kSiteBaseAskSchemeAdded, offered};
        }
    }
    return TextProblem{msg::kSiteBaseInvalid, typed};
}

TextRequest SiteAddressRequest(const std::string& settings_path, const std::string& current) {
    return {msg::kSiteBaseAskCaption,
            std::string(msg::kSiteBaseAskPrompt) + "\n" + VisibleText(settings_path) + "\n" +
                msg::kSiteBaseAskPromptEnd,
            current, CheckSiteAddress};
}

std::optional<std::string> AskSiteAddress(Desktop& desktop, WindowHandle parent,
                                          const std::string& settings_path,
                                          const std::string& current, const char* not_saved) {
    const std::optional<std::string> entered =
        desktop.AskText(parent, SiteAddressRequest(settings_path, current));
    if (!entered) {
        return std::nullopt;
    }
    // The dialog has passed it; a desktop that did not check is held to it here.
    Result<std::string> normalized = NormalizeSiteBase(*entered);
    if (!normalized) {
        ShowErrorBox(desktop, parent, SiteBaseErrorText(normalized.error()));
        return std::nullopt;
    }
    // A failed save is shown but does not stop anything: the address is still returned and serves
    // this run.
    if (!SaveSiteBaseSetting(settings_path, *normalized).ok()) {
        ShowErrorBox(desktop, parent, std::string(not_saved) + "\n" + VisibleText(settings_path));
    }
    return *std::move(normalized);
}

std::optional<SiteAddress> SiteAddressForRun(Desktop& desktop, WindowHandle parent,
                                             const std::string& settings_path) {
    FoundSiteBase found = FindSiteBase(std::nullopt, settings_path);
    if (Result<std::string> resolved = CheckSiteBase(found, settings_path)) {
        return SiteAddress{*std::move(resolved), found.source, std::move(found.origin)};
    } else if (resolved.error().kind != ErrorKind::kSiteBaseMissing) {
        // A malformed address does not lead to the question; the user is told what is wrong and no
        // run starts.
        ShowErrorBox(desktop, parent, SiteBaseErrorText(resolved.error()));
        return std::nullopt;
    }
    // The dialog opens with the same prefix that CheckSiteAddress puts before a bare host.
    std::optional<std::string> entered = AskSiteAddress(
        desktop, parent, settings_path, msg::kSiteBaseAskInitial, msg::kSiteBaseNotSaved);
    if (!entered) {
        return std::nullopt;
    }
    return SiteAddress{*std::move(entered), SiteBaseSource::kSettings,
                       settings_path + msg::kSiteBaseFromSettingsSuffix};
}

}  // namespace palvenor::ui
