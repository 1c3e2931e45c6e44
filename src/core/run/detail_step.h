// One entry of a run: its detail page into one record.
#pragma once

#include <string>

#include "core/run/run_context.h"

namespace palvenor {

// One entry's detail page into one record line. True when the journal may
// pass the entry: the site answered, and a page that came was understood.
bool ScanDetailPage(RunContext& run, const std::string& detail_query);

// An update run's record of an entry the previous file holds, written as it
// was there, without a fetch or a pause. False when it holds none.
bool TakeOverRecord(RunContext& run, const ListEntry& entry);

}  // namespace palvenor
