// After a run that could not reach the site directly: the offer to go
// through the proxy the system has set up, asked until the user says No
// once. A run that went through a proxy already is not asked about.
#pragma once

#include "ui/end_questions.h"

namespace palvenor::ui {

class ProxyFollowUp : public FollowUp {
public:
    ProxyFollowUp(Desktop& desktop, WindowHandle parent) : desktop_(desktop), parent_(parent) {}

    FollowUpOffer Consider(const EndFacts& facts) const override;
    // Keeps Proxy=system in kst.ini for the next Start, and says so.
    void Act(const EndFacts& facts) override;
    void Decline() override;

private:
    Desktop& desktop_;
    WindowHandle parent_;
};

}  // namespace palvenor::ui
