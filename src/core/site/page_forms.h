// Whether the site's pages still have the form the scans know. A redesigned
// site answers every address with an ordinary page; read as it is, it would
// pass for a site that lists nobody, and every user would believe it.
#pragma once

#include <optional>
#include <string>

#include "core/base/result.h"

namespace palvenor {

class PageForms {
public:
    // The first result lists that came: when none of them is understood, the
    // lists are not what the run reads.
    static constexpr int kListsJudged = 3;
    // Pages in a row, lists or detail pages, not understood.
    static constexpr int kPagesInARow = 5;

    // After every page that came whole; address names it in the message.
    void NoteList(bool understood, const std::string& address);
    void NoteDetail(bool understood, const std::string& address);

    // Set once the run should stop: ErrorKind::kPageNotUnderstood, with the
    // address of the page that decided it.
    const std::optional<Error>& Changed() const { return changed_; }

private:
    void Note(bool understood, const std::string& address);

    int lists_ = 0;
    int lists_understood_ = 0;
    int in_a_row_ = 0;
    std::optional<Error> changed_;
};

}  // namespace palvenor
