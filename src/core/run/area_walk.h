// One area of a run: its result list, then its entries.
#pragma once

#include <string>

#include "core/run/run_context.h"

namespace palvenor {

// One area: its result list, then every listed entry's detail page, from
// after run.position's entries when some are done. True when the area is
// done; false when a stop cut it short.
bool ScanResultList(RunContext& run, const std::string& area_query);

}  // namespace palvenor
