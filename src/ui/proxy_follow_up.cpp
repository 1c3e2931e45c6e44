/*
 * Decides after a run whether to offer the system's proxy, and carries out the user's answer.
 * Consider changes nothing; Act writes the setting, and Decline records the refusal that Consider
 * looks up before it offers again.
 */
#include "ui/proxy_follow_up.h"

#include "core/config/paths.h"
#include "core/config/settings.h"
#include "core/download/proxy.h"
#include "core/text/visible_text.h"
#include "ui/dialog_memory.h"
#include "ui/window_texts.h"

namespace palvenor::ui {
namespace {

// Reads the setting afresh from the settings file; a value that does not parse counts as not
// direct, so no offer follows.
bool RunWentDirect() {
    const Result<ProxyChoice> choice = ParseProxyChoice(LoadProxySetting(DefaultSettingsPath()));
    return choice.ok() && choice->mode == ProxyMode::kDirect;
}

}  // namespace

FollowUpOffer ProxyFollowUp::Consider(const EndFacts& facts) const {
    const RunOutcome& outcome = facts.outcome;
    // The order matters: site_lost is dereferenced only after it is known to hold a value.
    if (!outcome.output_opened || !outcome.site_lost || !ProxyMightReach(*outcome.site_lost) ||
        ProxyQuestionDeclined() || !RunWentDirect() || !SystemProxyConfigured()) {
        return {};
    }
    return {{}, msg::kProxyQuestion, msg::kProxyCaption};
}

void ProxyFollowUp::Act(const EndFacts&) {
    const std::string settings = DefaultSettingsPath();
    const Status saved = SaveProxySetting(settings, "system");
    desktop_.ShowMessage(
        parent_,
        {saved.ok() ? std::string(msg::kProxySaved) : msg::kProxyNotSaved + VisibleText(settings),
         msg::kProxyCaption, MsgButtons::Ok, MsgIcon::Information, MsgAnswer::Ok});
}

void ProxyFollowUp::Decline() {
    RememberProxyQuestionDeclined();
}

}  // namespace palvenor::ui
