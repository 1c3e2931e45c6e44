// The end of a run that went wrong: the Error box, or, where something can be
// put right from the window, questions in its place. Each follow-up looks at
// the end and may ask a Yes/No question or add a line to the box; the first
// question carries the reason, the next ones come only after a No.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/run/run_host.h"
#include "ui/desktop.h"
#include "ui/site_address.h"

namespace palvenor::ui {

// What the follow-ups know of the run that ended.
struct EndFacts {
    const RunOutcome& outcome;
    const SiteAddress& site;
    // The run went on with a file an earlier run had written to.
    bool resumed = false;
};

// What a follow-up has to say at one end.
struct FollowUpOffer {
    std::string note;      // lines under the reason; may be empty
    std::string question;  // empty: nothing to ask
    std::string caption;   // the question's
};

class FollowUp {
public:
    virtual ~FollowUp() = default;
    virtual FollowUpOffer Consider(const EndFacts& facts) const = 0;
    // The user answered Yes to the question.
    virtual void Act(const EndFacts& facts) = 0;
    // The user answered No.
    virtual void Decline() {}
};

// The follow-ups the window offers, in the order they are asked.
std::vector<std::unique_ptr<FollowUp>> WindowFollowUps(Desktop& desktop, WindowHandle parent);

// Shows `reason`, the end's own text, with what the follow-ups have to say.
// `going_on` turns false once the program is ending (a close confirmed while
// a question was open): nothing more is asked or done then.
void ShowErrorEnd(Desktop& desktop, WindowHandle parent, const std::string& reason,
                  const EndFacts& facts, const std::vector<std::unique_ptr<FollowUp>>& follow_ups,
                  const std::function<bool()>& going_on);

}  // namespace palvenor::ui
