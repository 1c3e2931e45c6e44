// The end of a run as the user and a calling script see it: the last lines and
// the exit code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "captured_stream.h"
#include "cli/cli_texts.h"
#include "cli/report.h"
#include "core/base/messages.h"

namespace palvenor::cli {
namespace {

// Checks what a finished run tells the user and the calling script, by way of a table of outcomes.
// Cases() builds the outcomes, many of them as altered copies of earlier ones, and pairs them with
// an exit code and text fragments. The single test asks ExitCodeFor for the code, lets Print
// capture the summary, and searches the two streams separately, so a message sent to the wrong
// stream fails. The expected codes are 0 for a completed run, 1 when no output file was created, 3
// when something was lost or left unfinished, and 130 after a stop by the user.
struct Printed {
    std::string out;
    std::string err;
};

// Two separate captures keep normal output and errors apart. The texts are read only after
// PrintSummary has returned, so they hold the whole summary.
Printed Print(const RunOutcome& outcome, const std::string& path) {
    const test::CapturedStream out;
    const test::CapturedStream err;
    PrintSummary(outcome, path, out.get(), err.get());
    return {out.Text(), err.Text()};
}

// Starting point for runs whose output file was opened. found_any follows from the count, so
// Opened(0) stands for a run that found nothing until a case adds a failure.
RunOutcome Opened(int records) {
    RunOutcome outcome;
    outcome.output_opened = true;
    outcome.records = records;
    outcome.found_any = records > 0;
    return outcome;
}

// Fragments in out_has and err_has must occur somewhere in their stream; their order is not
// checked. An empty err_has is stricter than it looks: it demands that nothing at all was written
// to the error stream. An empty out_has demands nothing.
struct ReportCase {
    const char* what;
    RunOutcome outcome;
    int exit_code;
    std::vector<std::string> out_has;
    std::vector<std::string> err_has;
    // Lines that must not be printed at all.
    std::vector<std::string> out_lacks = {};
};

// The order of the statements matters, because copies take the fields set up to that point:
// later_writes reuses the error of writes, and resumable_write takes over the counts of
// later_writes.
std::vector<ReportCase> Cases() {
    RunOutcome not_opened;
    // Set although the file was never opened, to show which one wins: the expected code is 1, not
    // the 130 of a stopped run.
    not_opened.stopped = true;
    RunOutcome stopped = Opened(4);
    stopped.stopped = true;
    // A failed page alone would give 3. Together with the stop the code is 130, and the page is
    // still reported on the error stream.
    stopped.failed_pages = 1;
    RunOutcome stopped_empty = Opened(0);
    stopped_empty.stopped = true;
    RunOutcome pages = Opened(2);
    pages.failed_pages = 2;
    pages.page_failures = {
        {"http://127.0.0.1:1/a",
         {ErrorKind::kCannotConnect, "http://127.0.0.1:1/a", "Connection refused"}},
        {"http://127.0.0.1:1/b", {ErrorKind::kHttpStatus, "http://127.0.0.1:1/b", "HTTP 503"}}};
    RunOutcome writes = Opened(0);
    writes.failed_writes = 1;
    writes.output_error = Error{ErrorKind::kDiskFull, "/x/out.csv", "No space left on device"};
    RunOutcome not_created;
    not_created.output_error =
        Error{ErrorKind::kPermissionDenied, "/x/out.csv", "Permission denied"};
    RunOutcome later_writes = Opened(7);
    later_writes.failed_writes = 2;
    // Differs from the 7 records of the run on purpose: after a failed write the summary must
    // quote the 5 written before the first failure, not the total.
    later_writes.records_before_failed_write = 5;
    later_writes.output_error = writes.output_error;
    RunOutcome resumable_write = later_writes;
    resumable_write.resumable = true;
    RunOutcome first_write_left_journal = writes;
    // Resumable but with 0 records written, so the advice to free disk space is expected while the
    // --resume hint must be absent. In resumable_write, with 5 records written, both appear.
    first_write_left_journal.resumable = true;
    // The journal of a site never reached: every list page unanswered.
    RunOutcome never_reached = Opened(0);
    never_reached.resumable = true;
    never_reached.failed_pages = 1;
    never_reached.page_failures = {
        {"http://127.0.0.1:1/a",
         {ErrorKind::kCannotConnect, "http://127.0.0.1:1/a", "Connection refused"}}};
    never_reached.site_lost = Error{ErrorKind::kCannotConnect, "127.0.0.1", {}};
    RunOutcome stopped_resumable = stopped;
    stopped_resumable.resumable = true;
    RunOutcome redesigned = Opened(0);
    redesigned.failed_pages = 1;
    redesigned.layout_changed = Error{ErrorKind::kPageNotUnderstood, "http://127.0.0.1:1/l", {}};
    RunOutcome mostly_empty = Opened(4);
    // One count of empty values per field, out of 4 records. The expected warning quotes 3, the
    // third entry, for the name field.
    mostly_empty.empty_fields = {4, 1, 3};
    RunOutcome compared = Opened(9);
    // The four counts are printed in this order as added, removed, changed and unconfirmed. The 5
    // after the path is the number of records carried over from the previous file, which gets a
    // sentence of its own.
    compared.changes = ChangeSummary{{2, 1, 3, 4}, "/x/弁理士一覧_変更.csv", 5, std::nullopt};
    RunOutcome unreported = Opened(9);
    // Zero counts are still printed in the line of changes, but with nothing carried over the
    // sentence about it must be missing.
    unreported.changes = ChangeSummary{{2, 1, 0, 0}, "", 0, std::nullopt};
    RunOutcome kept_beside = compared;
    // Copied from compared, which exits with 0, so this field alone turns the code into 3. The
    // summary must then name this path instead of the one passed to PrintSummary, and the error
    // stream stays empty.
    kept_beside.kept_beside = "/x/弁理士一覧_更新中.csv";
    RunOutcome broke_off = Opened(1);
    // The detail text has to reach the error stream, and the one record already saved is still
    // reported.
    broke_off.error = Error{ErrorKind::kUnexpected, "", "bad_alloc"};
    return {
        {"records",
         Opened(123),
         0,
         {"palvenor-cli: 123 件を 弁理士一覧.csv に保存しました。\n"},
         {}},
        {"nothing found", Opened(0), 0, {msg::kNothingFound}, {}},
        {"file not created", not_opened, 1, {}, {"保存先のファイルを作成できませんでした。"}},
        {"file not created, reason known",
         not_created,
         1,
         {},
         {"palvenor-cli: 保存先のファイルを作成できませんでした。\npalvenor-cli: "
          "情報は保存されていません。\n",
          std::string("palvenor-cli: ") + msg::kErrorPermissionDenied +
              ": /x/out.csv (Permission denied)\n"}},
        {"stopped", stopped, 130, {text::kStoppedByUser, "4 件を"}, {"1 ページ"}},
        {"stopped before a record", stopped_empty, 130, {"0 件を"}, {}},
        {"pages failed",
         pages,
         3,
         {"2 件を"},
         {"2 ページを取得できませんでした。",
          std::string(text::kFailedAddressPrefix) + "http://127.0.0.1:1/a (" +
              msg::kErrorCannotConnect + ": Connection refused)\n",
          std::string(text::kFailedAddressPrefix) + "http://127.0.0.1:1/b (" +
              msg::kErrorHttpStatus + ": HTTP 503)\n"}},
        {"first write failed",
         writes,
         3,
         {"palvenor-cli: 弁理士一覧.csv は書き込みに失敗したため不完全です。最初の失敗までに 0 "
          "件を書き込みました。\n"},
         {"palvenor-cli: ファイルへの書き込みに 1 回失敗しました。",
          std::string("palvenor-cli:   ") + msg::kErrorDiskFull + ": /x/out.csv"}},
        {"later writes failed",
         later_writes,
         3,
         {"最初の失敗までに 5 件を書き込みました。"},
         {"書き込みに 2 回失敗しました。"}},
        {"write failed, the run can go on",
         resumable_write,
         3,
         {"palvenor-cli --resume --output 弁理士一覧.csv で続きから取得できます。"},
         {std::string("palvenor-cli: ") + msg::kFreeSpaceToGoOn + "\n"}},
        {"stopped, the run can go on",
         stopped_resumable,
         130,
         {"palvenor-cli --resume --output 弁理士一覧.csv で続きから取得できます。"},
         {"1 ページ"}},
        // Nothing kept: going on would be running again, and the hint would
        // send a corrected address to a journal of the wrong one.
        {"write failed before a record, journal left",
         first_write_left_journal,
         3,
         {"最初の失敗までに 0 件を書き込みました。"},
         {msg::kFreeSpaceToGoOn},
         {"--resume"}},
        {"site never reached, journal left",
         never_reached,
         3,
         {},
         {"1 ページを取得できませんでした。"},
         {"--resume"}},
        // Not "nothing found": the pages were not understood.
        {"redesigned site",
         redesigned,
         3,
         {},
         {"palvenor-cli: "
          "サイトのページの形式が変わったため読み取れませんでした（http://127.0.0.1:1/"
          "l）。\n"}},
        // A warning beside the summary; the exit code stays.
        {"names mostly empty",
         mostly_empty,
         0,
         {"4 件を"},
         {"palvenor-cli: 4 件のレコードのうち 3 件で「弁理士名」が空です。"}},
        {"run broke off", broke_off, 3, {"1 件を"}, {"bad_alloc"}},
        {"compared with a previous file",
         compared,
         0,
         {"palvenor-cli: 追加 2 件、削除 1 件、変更 3 件、未確認 4 件（変更の一覧: "
          "/x/弁理士一覧_変更.csv）\n",
          "5 件は前回のファイルから引き継ぎました"},
         {}},
        {"compared, no report asked for",
         unreported,
         0,
         {"palvenor-cli: 追加 2 件、削除 1 件、変更 0 件、未確認 0 件\n"},
         {},
         {"変更の一覧", "引き継ぎました"}},
        // The file asked for still holds the previous month.
        {"new file kept beside the previous one",
         kept_beside,
         3,
         {"9 件を /x/弁理士一覧_更新中.csv に保存しました。",
          "新しいファイルは /x/弁理士一覧_更新中.csv に保存しました。"},
         {}},
    };
}

// The checks are EXPECTs, so one wrong row does not hide the rows after it. Failure messages carry
// the row name and, for the fragment searches, the whole captured text.
TEST(ReportTest, ExitCodeAndLinesFollowTheOutcome) {
    for (const ReportCase& c : Cases()) {
        EXPECT_EQ(ExitCodeFor(c.outcome), c.exit_code) << c.what;
        // This path appears in the summary and in the --resume hint, whereas the paths in error
        // lines come from the Error objects, such as /x/out.csv. The different names show which
        // source a line used.
        const Printed printed = Print(c.outcome, "弁理士一覧.csv");
        for (const std::string& text : c.out_has) {
            EXPECT_NE(printed.out.find(text), std::string::npos) << c.what << ": " << printed.out;
        }
        for (const std::string& text : c.err_has) {
            EXPECT_NE(printed.err.find(text), std::string::npos) << c.what << ": " << printed.err;
        }
        for (const std::string& text : c.out_lacks) {
            EXPECT_EQ(printed.out.find(text), std::string::npos) << c.what << ": " << printed.out;
        }
        // Without this check a stray warning in a successful run would go unnoticed, since the
        // loop over err_has has nothing to compare.
        if (c.err_has.empty()) {
            EXPECT_EQ(printed.err, "") << c.what;
        }
    }
}

}  // namespace
}  // namespace palvenor::cli
