#include "ui/address_follow_up.h"

#include "core/config/paths.h"
#include "core/text/visible_text.h"
#include "ui/window_texts.h"

namespace palvenor::ui {

FollowUpOffer AddressFollowUp::Consider(const EndFacts& facts) const {
    const RunOutcome& outcome = facts.outcome;
    // A file that was never opened says nothing about the site.
    if (!outcome.output_opened || (!outcome.site_lost && !outcome.layout_changed)) {
        return {};
    }
    if (!facts.site.Changeable()) {
        return {std::string(msg::kSiteBaseInUse) + VisibleText(facts.site.value) + "（" +
                    VisibleText(facts.site.origin) + "）",
                {},
                {}};
    }
    // The journal ties the file's records to the address they came from.
    const bool holds_records = outcome.found_any || facts.resumed;
    return {holds_records ? msg::kSiteBaseChangeNeedsNewFile : "", msg::kSiteBaseChangeQuestion,
            msg::kSiteBaseChangeCaption};
}

void AddressFollowUp::Act(const EndFacts& facts) {
    static_cast<void>(AskSiteAddress(desktop_, parent_, DefaultSettingsPath(), facts.site.value,
                                     msg::kSiteBaseChangeNotSaved));
}

}  // namespace palvenor::ui
