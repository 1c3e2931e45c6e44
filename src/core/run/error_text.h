// The words a person reads for a failure, from the message table.
#pragma once

#include <string>

#include "core/base/result.h"
#include "core/run/run_host.h"

namespace palvenor {

// One sentence or phrase for the kind, UTF-8.
const char* ErrorMessage(ErrorKind kind);

// The phrase, then what it concerns and the system's own words when known:
// "アクセスが拒否されました: /data/out.csv (Permission denied)".
std::string DescribeError(const Error& error);

// Why an existing file of the chosen name could not be removed before a run.
// Only a file held open elsewhere is "in use"; a folder or a permission that
// forbids the change is told as what it is, with the path and the reason.
std::string DescribeNotReplaced(const Error& error);

// The sentence for a site the run gave up on: its host and why, in the
// message table's words.
std::string DescribeSiteLost(const Error& error);

// The sentence for a run that stopped on a site whose pages it no longer
// understands; the error's detail is one page's address.
std::string DescribeLayoutChanged(const Error& error);

// The warnings for key columns empty in most records, one line each; empty
// when none is.
std::string DescribeEmptyFields(const EmptyKeyFields& empty);

// The sentence for a continued run whose area list lost the last entry done.
std::string DescribeMissingResumeEntry(const MissingResumeEntry& missing);

// The line added to the failed pages' count when some failed in earlier
// runs of a continued run; empty when none did.
std::string DescribeCarriedFailures(const RunOutcome& outcome);

// The counts of a compared run, with the report's path when one was
// written, and on a line of its own the records taken over, when any were.
std::string DescribeChanges(const ChangeSummary& changes);

// The sentence for a run that left its previous file as it was.
std::string DescribeKeptBeside(const std::string& new_file);

// What a run that was to replace the file at output_path left instead: that
// file as it was, and where its records so far wait (records: how many).
std::string DescribePending(const PendingReplacement& pending, const std::string& output_path,
                            int records);

// The records of the outcome that can be counted on: after a failed write,
// those before it.
int RecordsKept(const RunOutcome& outcome);

// What to mend before a run stopped by a failed write (its output_error)
// can go on.
const char* WriteRecoveryAdvice(const Error& error);

}  // namespace palvenor
