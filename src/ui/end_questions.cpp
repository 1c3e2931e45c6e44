/*
 * Gathers every offer before showing anything, so a note that comes without a question joins the
 * reason in the first box, whichever follow-up gave it. With no question at all, that text goes
 * into a plain OK box. Otherwise the questions come in list order until a Yes, or until going_on
 * returns false.
 */
#include "ui/end_questions.h"

#include "ui/address_follow_up.h"
#include "ui/box_text.h"
#include "ui/proxy_follow_up.h"
#include "ui/window_texts.h"

namespace palvenor::ui {
namespace {

// An empty part adds no line break: "R" with "" stays "R", and "" with "Q" gives "Q".
std::string WithLine(std::string text, const std::string& line) {
    if (line.empty()) {
        return text;
    }
    return text.empty() ? line : text + "\n" + line;
}

// follow_up is borrowed from the caller's list, which keeps ownership.
struct Asked {
    FollowUp* follow_up;
    FollowUpOffer offer;
};

}  // namespace

std::vector<std::unique_ptr<FollowUp>> WindowFollowUps(Desktop& desktop, WindowHandle parent) {
    std::vector<std::unique_ptr<FollowUp>> follow_ups;
    follow_ups.push_back(std::make_unique<AddressFollowUp>(desktop, parent));
    follow_ups.push_back(std::make_unique<ProxyFollowUp>(desktop, parent));
    return follow_ups;
}

void ShowErrorEnd(Desktop& desktop, WindowHandle parent, const std::string& reason,
                  const EndFacts& facts, const std::vector<std::unique_ptr<FollowUp>>& follow_ups,
                  const std::function<bool()>& going_on) {
    std::string text = reason;
    std::vector<Asked> questions;
    for (const std::unique_ptr<FollowUp>& follow_up : follow_ups) {
        FollowUpOffer offer = follow_up->Consider(facts);
        if (offer.question.empty()) {
            text = WithLine(std::move(text), offer.note);
        } else {
            questions.push_back({follow_up.get(), std::move(offer)});
        }
    }
    if (questions.empty()) {
        desktop.ShowMessage(parent, {WrapLongRuns(text), msg::kErrorCaption, MsgButtons::Ok,
                                     MsgIcon::Information, MsgAnswer::Ok});
        return;
    }
    for (const Asked& asked : questions) {
        const std::string box =
            WithLine(WithLine(std::move(text), asked.offer.note), asked.offer.question);
        // A moved-from string has unspecified content; cleared, it lets the second box start with
        // its own note instead of the reason.
        text.clear();
        const MsgAnswer answer =
            desktop.ShowMessage(parent, {WrapLongRuns(box), asked.offer.caption, MsgButtons::YesNo,
                                         MsgIcon::Question, MsgAnswer::No});
        // Tested before the answer is used, so that neither Act nor Decline runs once the program
        // is ending.
        if (!going_on()) {
            return;
        }
        if (answer == MsgAnswer::Yes) {
            asked.follow_up->Act(facts);
            return;
        }
        asked.follow_up->Decline();
    }
}

}  // namespace palvenor::ui
