// A page the run could not fetch: what the outcome counts and the journal
// keeps, so that a continued run still tells it.
#pragma once

#include <string>

#include "core/base/result.h"

namespace palvenor {

// A page still not fetched after the retries, and why.
struct PageFailure {
    std::string address;
    Error error;

    bool operator==(const PageFailure&) const = default;
};

}  // namespace palvenor
