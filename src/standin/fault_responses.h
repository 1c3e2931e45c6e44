// Turning a fault rule into what goes out on the wire.
#pragma once

#include <string>

#include <httplib.h>

#include "standin/faults.h"
#include "standin/site_reply.h"
#include "standin/stop_latch.h"

namespace palvenor::standin {

inline constexpr char kHtmlType[] = "text/html; charset=UTF-8";

struct FaultContext {
    std::string target;    // the request's path and query
    std::string base_url;  // "http://127.0.0.1:PORT"
    StopLatch* stop = nullptr;
};

// Fills res for a request that a rule applies to; `normal` is what the site
// would have answered. May block (Hang) until the site stops.
void ApplyFault(const FaultRule& rule, const FaultContext& context, Reply normal,
                httplib::Response& res);

}  // namespace palvenor::standin
