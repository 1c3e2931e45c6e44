/*
 * Tallies pages as understood or not, lists and detail pages in one shared row, and keeps the
 * first error set, so its address stays that of the deciding page.
 */
#include "core/site/page_forms.h"

namespace palvenor {

void PageForms::NoteList(bool understood, const std::string& address) {
    ++lists_;
    if (understood) {
        ++lists_understood_;
    } else if (lists_ <= kListsJudged && lists_understood_ == 0 && !changed_) {
        changed_ = Error{ErrorKind::kPageNotUnderstood, address, {}};
    }
    Note(understood, address);
}

void PageForms::NoteDetail(bool understood, const std::string& address) {
    Note(understood, address);
}

void PageForms::Note(bool understood, const std::string& address) {
    // Four misses and then a hit put the row back to 0; a fifth miss on end sets the error.
    in_a_row_ = understood ? 0 : in_a_row_ + 1;
    if (in_a_row_ >= kPagesInARow && !changed_) {
        changed_ = Error{ErrorKind::kPageNotUnderstood, address, {}};
    }
}

}  // namespace palvenor
