/*
 * Carries a run from opening the result file to handing the host its outcome. Execute owns the
 * shared RunContext and RunSearch walks the areas in it. CountWrite records write failures in the
 * outcome, where StopRequested sees them and ends the walk.
 */
#include "core/search_run.h"

#include <exception>

#include "core/areas.h"
#include "core/run_context.h"

namespace palvenor {

namespace {

void RunSearch(RunContext& run) {
    const std::vector<int> areas = InListOrder(run.config.areas);
    // Nothing is fetched for a file that could not be created: the user has to
    // learn that nothing was saved, not wait for a run that saves nothing.
    if (Status opened = run.output.Open(run.config.output_path); !opened.ok()) {
        run.outcome.output_error = opened.error();
        return;
    }
    run.outcome.output_opened = true;
    CountWrite(run, run.output.WriteHeader());
    run.counters.AreaTotal = static_cast<int>(areas.size());
    run.host.SyncInitProgress(run.counters);
    for (int area : areas) {
        run.counters.CurrentArea = area;
        run.host.SyncStepArea(run.counters);
        ScanResultList(run, BuildAreaQuery(area));
        // A failed write ends the walk here too and counts as stopped; a lost site is told as
        // site_lost instead.
        if (run.StopRequested()) {
            run.outcome.site_lost = run.contact.Lost();
            run.outcome.stopped = !run.outcome.site_lost;
            break;
        }
    }
}

}  // namespace

void CountWrite(RunContext& run, Status written) {
    if (written.ok()) {
        return;
    }
    // A first failure after 12 records keeps 12, however many writes fail later.
    if (run.outcome.failed_writes++ == 0) {
        run.outcome.records_before_failed_write = run.outcome.records;
    }
    if (!run.outcome.output_error) {
        run.outcome.output_error = written.error();
    }
}

RunOutcome Execute(const RunConfig& config, RunHost& host) {
    RunContext run(config, host);
    try {
        RunSearch(run);
    } catch (const std::exception& e) {
        run.outcome.error = Error{ErrorKind::kUnexpected, {}, e.what()};
    }
    // Outside the try, so that a search ended by an exception still closes its file; before
    // SyncFinish, so that a failed close reaches the host.
    CountWrite(run, run.output.Close());
    run.page_file.Remove();
    host.SyncFinish(run.outcome);
    return run.outcome;
}

}  // namespace palvenor
