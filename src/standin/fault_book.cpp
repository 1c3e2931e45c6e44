/*
 * Keeps rules in the order they were added, with a use count each, under one mutex, and hands out
 * copies, so a caller's rule outlives a Clear.
 */
#include "standin/faults.h"

namespace palvenor::standin {

void FaultBook::Add(FaultRule rule) {
    std::lock_guard lock(mutex_);
    entries_.push_back({std::move(rule), 0});
}

void FaultBook::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

std::optional<FaultRule> FaultBook::Take(std::string_view target) {
    std::lock_guard lock(mutex_);
    for (Entry& entry : entries_) {
        const FaultRule& rule = entry.rule;
        if (target.find(rule.match) == std::string_view::npos) {
            continue;
        }
        // With first_n 2, uses 0 and 1 pass; after that the search goes on to later rules.
        if (rule.first_n > 0 && entry.used >= rule.first_n) {
            continue;
        }
        ++entry.used;
        return rule;
    }
    return std::nullopt;
}

}  // namespace palvenor::standin
