/*
 * Turns error kinds and run outcomes into the text shown to a person, choosing a sentence from the
 * msg table and filling in its values. ErrorMessage gives the bare phrase for a kind;
 * DescribeError adds the detail and the system's words to it, and DescribeChanges and
 * DescribeNotReplaced build on DescribeError in turn. Paths, addresses and system texts pass
 * through VisibleText before they are put into a sentence. Nothing is kept between calls, so the
 * functions can be called in any order.
 */
#include "core/run/error_text.h"

#include "core/base/messages.h"
#include "core/base/text_format.h"
#include "core/config/areas.h"
#include "core/run/key_fields.h"
#include "core/run/result_file.h"
#include "core/text/visible_text.h"

#include <cstdio>

namespace palvenor {
namespace {

// The sentence for a site lost through the proxy's fault, or null.
const char* ProxyLostFormat(ErrorKind kind) {
    // Null is the normal answer for a kind that is not the proxy's, and sends DescribeSiteLost on
    // to its general sentence. A format returned here is filled with the error's detail alone, so
    // it may ask for one string and no more.
    switch (kind) {
        case ErrorKind::kProxyUnreachable:
            return msg::kProxyUnreachableLostFormat;
        case ErrorKind::kProxyFailed:
            return msg::kProxyFailedLostFormat;
        case ErrorKind::kProxyAuth:
            return msg::kProxyAuthLostFormat;
        default:
            return nullptr;
    }
}

}  // namespace

const char* ErrorMessage(ErrorKind kind) {
    // There is no default label, so a compiler that checks switches over enums can point out a
    // kind added without its sentence.
    switch (kind) {
        case ErrorKind::kCannotConnect:
            return msg::kErrorCannotConnect;
        case ErrorKind::kNameNotFound:
            return msg::kErrorNameNotFound;
        case ErrorKind::kTls:
            return msg::kErrorTls;
        case ErrorKind::kTimedOut:
            return msg::kErrorTimedOut;
        case ErrorKind::kHttpStatus:
            return msg::kErrorHttpStatus;
        case ErrorKind::kTooLarge:
            return msg::kErrorTooLarge;
        case ErrorKind::kCutShort:
            return msg::kErrorCutShort;
        case ErrorKind::kRedirect:
            return msg::kErrorRedirect;
        case ErrorKind::kNetwork:
            return msg::kErrorNetwork;
        case ErrorKind::kNoSuchFile:
            return msg::kErrorNoSuchFile;
        case ErrorKind::kPermissionDenied:
            return msg::kErrorPermissionDenied;
        case ErrorKind::kIsFolder:
            return msg::kErrorIsFolder;
        case ErrorKind::kDiskFull:
            return msg::kErrorDiskFull;
        case ErrorKind::kReadOnly:
            return msg::kErrorReadOnly;
        case ErrorKind::kOtherIo:
            return msg::kErrorOtherIo;
        case ErrorKind::kSiteBaseInvalid:
            return msg::kSiteBaseInvalid;
        case ErrorKind::kSiteBaseMissing:
            return msg::kSiteBaseMissing;
        case ErrorKind::kNoAreaSelected:
            return msg::kNoAreaSelected;
        case ErrorKind::kBadArgument:
            return msg::kErrorBadArgument;
        case ErrorKind::kNoUnfinishedRun:
            return msg::kNoUnfinishedRun;
        case ErrorKind::kJournalDamaged:
            return msg::kJournalDamaged;
        case ErrorKind::kJournalOtherSite:
            return msg::kJournalOtherSite;
        case ErrorKind::kJournalOtherAreas:
            return msg::kJournalOtherAreas;
        case ErrorKind::kJournalOtherForm:
            return msg::kJournalOtherForm;
        case ErrorKind::kOutputChanged:
            return msg::kOutputChanged;
        case ErrorKind::kPreviousNotResultFile:
            return msg::kPreviousNotResultFile;
        case ErrorKind::kPreviousOtherSite:
            return msg::kPreviousOtherSite;
        case ErrorKind::kPreviousChanged:
            return msg::kPreviousChanged;
        case ErrorKind::kPreviousOtherForm:
            return msg::kPreviousOtherForm;
        case ErrorKind::kPreviousUnreadableRows:
            return msg::kPreviousUnreadableRows;
        case ErrorKind::kProxyUnreachable:
            return msg::kErrorProxyUnreachable;
        case ErrorKind::kProxyFailed:
            return msg::kErrorProxyFailed;
        case ErrorKind::kProxyAuth:
            return msg::kErrorProxyAuth;
        case ErrorKind::kPageNotUnderstood:
            return msg::kErrorPageNotUnderstood;
        case ErrorKind::kUnexpected:
            return msg::kErrorUnexpected;
    }
    // Reached by a value that matches no case. The result is thus never null, which DescribeError
    // needs, as it makes a std::string of it unchecked.
    return msg::kErrorUnexpected;
}

std::string DescribeChanges(const ChangeSummary& changes) {
    const ChangeCounts& counts = changes.counts;
    // Both formats take the same four counts in the same order; the one with a report takes its
    // path as a fifth value. The optional parts below each bring their own line break in front, so
    // the text never ends with one of theirs.
    std::string lines =
        changes.report_path.empty()
            ? Formatted(msg::kChangeCountsFormat, counts.added, counts.removed, counts.changed,
                        counts.unchecked)
            : Formatted(msg::kChangeSummaryFormat, counts.added, counts.removed, counts.changed,
                        counts.unchecked, VisibleText(changes.report_path).c_str());
    if (changes.reused > 0) {
        lines += '\n' + Formatted(msg::kReusedFormat, changes.reused);
    }
    // A report that could not be written leaves the counts standing: the reason is only added
    // after them, as DescribeError words it, inside full-width brackets.
    if (changes.report_error) {
        lines += '\n' + std::string(msg::kChangeReportFailed) + "（" +
                 DescribeError(*changes.report_error) + "）。";
    }
    return lines;
}

std::string DescribePending(const PendingReplacement& pending, const std::string& output_path,
                            int records) {
    // Held in a variable because its c_str() goes into two separate calls below. A VisibleText
    // result used within one call may stay a temporary, as it lives until that call's full
    // expression ends.
    const std::string output = VisibleText(output_path);
    // The previous file's record count is optional, and is read only in the branch where it is
    // present; otherwise the sentence does without it.
    std::string text =
        pending.previous_records
            ? Formatted(msg::kPreviousUnchangedFormat, output.c_str(), *pending.previous_records)
            : Formatted(msg::kFileUnchangedFormat, output.c_str());
    text += '\n';
    // An empty waiting_path means there is no waiting file to name, so the book's sentence gives
    // only the count and the output. The other format takes the waiting path before the output
    // path; swapping them would tell the reader the wrong place.
    text += pending.waiting_path.empty()
                ? Formatted(msg::kBookRecordsWaitFormat, records, output.c_str())
                : Formatted(msg::kRecordsWaitFormat, records,
                            VisibleText(pending.waiting_path).c_str(), output.c_str());
    return text;
}

int RecordsKept(const RunOutcome& outcome) {
    // With 12 records counted, 10 of them before the failed write, this gives 10; with no failed
    // write it gives 12.
    return outcome.failed_writes > 0 ? outcome.records_before_failed_write : outcome.records;
}

std::string DescribeKeptBeside(const std::string& new_file) {
    return Formatted(msg::kKeptBesideFormat, VisibleText(new_file).c_str());
}

std::string DescribeSiteLost(const Error& error) {
    // The proxy's kinds are asked first, since the general sentence below would lay the loss on
    // the site.
    if (const char* format = ProxyLostFormat(error.kind)) {
        return Formatted(format, VisibleText(error.detail).c_str());
    }
    // The size bounds the whole sentence: snprintf stores at most 511 bytes and a closing null,
    // however long the detail is.
    char text[512];
    std::snprintf(text, sizeof text, msg::kSiteLostFormat, VisibleText(error.detail).c_str(),
                  ErrorMessage(error.kind));
    return text;
}

std::string DescribeNotReplaced(const Error& error) {
    // This kind is read as a file held open elsewhere, and its sentence stands alone, without path
    // or system text. Every other kind gets a second line from DescribeError.
    if (error.kind == ErrorKind::kOtherIo) {
        return msg::kFileInUse;
    }
    return std::string(msg::kFileNotReplaced) + "\n" + DescribeError(error);
}

std::string DescribeError(const Error& error) {
    // Detail and system text are each left out with their punctuation when empty. A page answered
    // with status 503 has both, and reads as the phrase, ": ", its address and " (HTTP 503)".
    std::string text = ErrorMessage(error.kind);
    if (!error.detail.empty()) {
        text += ": ";
        text += VisibleText(error.detail);
    }
    if (!error.system_text.empty()) {
        text += " (";
        text += VisibleText(error.system_text);
        text += ')';
    }
    return text;
}

std::string DescribeLayoutChanged(const Error& error) {
    // Larger than the other buffers here because the detail is a whole page address.
    char text[2048];
    std::snprintf(text, sizeof text, msg::kLayoutChangedFormat, VisibleText(error.detail).c_str());
    return text;
}

std::string DescribeEmptyFields(const EmptyKeyFields& empty) {
    std::string lines;
    // Adds one column's warning if MostlyEmpty finds its count high enough against all records.
    // The format takes the records first, then the empty ones, then the column's name.
    const auto add = [&](int count, Column column) {
        if (!MostlyEmpty(count, empty.records)) {
            return;
        }
        char text[512];
        std::snprintf(text, sizeof text, msg::kEmptyFieldFormat, empty.records, count,
                      ColumnNames[ColumnIndex(column)]);
        // The break goes in front of every line but the first, so the text neither starts nor ends
        // with an added one, whichever columns are told.
        lines += lines.empty() ? text : "\n" + std::string(text);
    };
    add(empty.registration_numbers, Column::RegistrationNumber);
    add(empty.names, Column::Name);
    return lines;
}

std::string DescribeMissingResumeEntry(const MissingResumeEntry& missing) {
    // A checkpoint's area can equal kAreaCount, for entries done after the last area, so the
    // number is checked before it picks a name; one out of range gives an empty name.
    const char* area =
        missing.area >= 0 && missing.area < kAreaCount ? AreaNames[missing.area] : "";
    const std::string entry = VisibleText(missing.office_serial + "/" + missing.serial);
    char text[512];
    std::snprintf(text, sizeof text, msg::kResumeEntryMissingFormat, area, entry.c_str(),
                  missing.entries_done);
    return text;
}

std::string DescribeCarriedFailures(const RunOutcome& outcome) {
    if (outcome.carried_failed_pages == 0) {
        return {};
    }
    char text[256];
    std::snprintf(text, sizeof text, msg::kCarriedFailuresFormat, outcome.carried_failed_pages);
    return text;
}

const char* WriteRecoveryAdvice(const Error& error) {
    // Only a full disk asks for space; every other kind gets the advice to make the place
    // writable.
    return error.kind == ErrorKind::kDiskFull ? msg::kFreeSpaceToGoOn : msg::kMakeWritableToGoOn;
}

}  // namespace palvenor
