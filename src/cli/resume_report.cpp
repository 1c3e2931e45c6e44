#include "cli/resume_report.h"

#include "cli/cli_texts.h"
#include "cli/message_lines.h"
#include "core/run/error_text.h"
#include "core/text/visible_text.h"

namespace palvenor::cli {

void PrintResumeNotes(const RunOutcome& outcome, std::FILE* err) {
    if (outcome.missing_resume_entry) {
        PrintMessage(err, DescribeMissingResumeEntry(*outcome.missing_resume_entry));
    }
    if (const std::string carried = DescribeCarriedFailures(outcome); !carried.empty()) {
        PrintMessage(err, carried);
    }
}

void PrintResumeHint(const RunOutcome& outcome, const std::string& output_path, std::FILE* out) {
    // A run that kept no record has nothing to go on from: running again
    // (with a corrected address, after a site never reached) is all it takes.
    if (!outcome.resumable || RecordsKept(outcome) == 0) {
        return;
    }
    char line[1024];
    std::snprintf(line, sizeof line, text::kResumeHintFormat, VisibleText(output_path).c_str());
    PrintMessage(out, line);
}

}  // namespace palvenor::cli
