// After a run that could not reach the site or read its pages: the offer to
// change the site address, when it is the one kept in the settings file;
// otherwise, where the address was set.
#pragma once

#include "ui/end_questions.h"

namespace palvenor::ui {

class AddressFollowUp : public FollowUp {
public:
    AddressFollowUp(Desktop& desktop, WindowHandle parent) : desktop_(desktop), parent_(parent) {}

    FollowUpOffer Consider(const EndFacts& facts) const override;
    // The address dialog with the run's address; the answer is kept for the
    // next Start.
    void Act(const EndFacts& facts) override;

private:
    Desktop& desktop_;
    WindowHandle parent_;
};

}  // namespace palvenor::ui
