// What the user is told at the end of a run, for each way a run can end: the
// box, and the two status lines the window keeps until the next Start.
#include <gtest/gtest.h>

#include <ostream>

#include "core/base/messages.h"
#include "ui/end_of_run.h"
#include "ui/window_texts.h"

namespace palvenor::ui {
namespace {

using Kind = EndOfRun::Kind;

// Builds the outcome of a run whose file could be opened. Cases change what they need on the
// returned value, so the defaults here stand for a run without trouble.
RunOutcome Outcome(bool found_any, int failed_pages = 0, int failed_writes = 0,
                   std::string error = {}) {
    RunOutcome outcome;
    outcome.output_opened = true;
    outcome.found_any = found_any;
    // The count labels follow from this: "3 件" when something was found, "0 件" when not, unless a
    // case sets records itself.
    outcome.records = found_any ? 3 : 0;
    outcome.failed_pages = failed_pages;
    outcome.failed_writes = failed_writes;
    // An empty text means no error. Otherwise the text goes into the last field of Error, the
    // detail, and the message shows it on a line of its own: "std::bad_alloc".
    if (!error.empty()) {
        outcome.error = Error{ErrorKind::kUnexpected, {}, std::move(error)};
    }
    return outcome;
}

// A run the stop flag ended early.
RunOutcome Stopped(bool found_any, int failed_writes = 0, bool resumable = false) {
    // The 0 fills the place of failed_pages, so that the number given here arrives as
    // failed_writes.
    RunOutcome outcome = Outcome(found_any, 0, failed_writes);
    // This flag is separate from RunStatus::Stopped. The status alone does not make a run
    // incomplete: with the flag left unset, a stop after the last area still reads "完了".
    outcome.stopped = true;
    outcome.resumable = resumable;
    return outcome;
}

// The file could not be opened, so nothing was saved. Without a reason the message is the fixed
// text alone; with one, a line naming the reason, the path and the system's words follows.
RunOutcome NotOpened(std::optional<Error> why = std::nullopt) {
    RunOutcome outcome;
    outcome.output_opened = false;
    outcome.output_error = std::move(why);
    return outcome;
}

// One way to end: the two values DescribeEnd is given, and the kind, message and pair of labels it
// must return.
struct Case {
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits and underscores.
    const char* name;
    RunStatus status;
    RunOutcome outcome;
    EndOfRun expected;
};

// GoogleTest finds this overload by the argument's namespace and prints the name; without it a
// failure would show the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class EndOfRunTest : public testing::TestWithParam<Case> {};

TEST_P(EndOfRunTest, TellsWhatHappened) {
    // The file chosen is given by its bare name, and messages about a file left unchanged repeat
    // it that way. Full paths in the expected texts come from the outcome.
    EXPECT_EQ(DescribeEnd(GetParam().status, GetParam().outcome, "弁理士一覧.csv"),
              GetParam().expected);
}

// The second label names the trouble in place of the record count, even when the run had found 3
// records.
const EndLabels kUnexpected = {"エラー", "予期しないエラー"};
const EndLabels kNotSaved = {"エラー", "保存できません"};

// For cases with two failed writes whose chosen file was written directly. When a replacement is
// pending, the sentence about an incomplete file is left out, because the chosen file was not
// touched.
const std::string kWrites2 =
    "ファイルへの書き込みに 2 回失敗しました。保存したファイルは不完全です。";

// Together the cases settle which fact wins when several hold. An engine error or an unopened file
// is told even after a stop, failed writes are not, and a lost site makes an error of a run that
// would otherwise be complete. Extra lines keep one order: changes, failed pages, the lost entry,
// the new file's place, and the question to open the file last.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, EndOfRunTest,
    testing::Values(
        Case{"records",
             RunStatus::Normal,
             Outcome(true),
             {Kind::Completed, msg::kDoneQuestion, {"完了", "3 件"}}},
        Case{"no_record",
             RunStatus::NothingFound,
             Outcome(false),
             {Kind::NothingFound, msg::kNothingFound, {"該当なし", "0 件"}}},
        Case{"stopped", RunStatus::Stopped, Stopped(true), {Kind::Silent, "", {"中断", "3 件"}}},
        Case{"stopped_without_record",
             RunStatus::Stopped,
             Stopped(false),
             {Kind::Silent, "", {"中断", "0 件"}}},
        // The journal stays: the same file can go on.
        Case{"stopped_resumable",
             RunStatus::Stopped,
             [] {
                 // The lambda is called on the spot because Stopped takes no record count. 52
                 // records and the resumable flag together give "52 件・再開可".
                 RunOutcome outcome = Stopped(true, 0, true);
                 outcome.records = 52;
                 return outcome;
             }(),
             {Kind::Silent, "", {"中断", "52 件・再開可"}}},
        // The stop came after the last area: the file is whole, and says so.
        Case{"stop_after_the_last_area",
             RunStatus::Stopped,
             Outcome(true),
             {Kind::Silent, "", {"完了", "3 件"}}},
        Case{"pages_not_fetched",
             RunStatus::Normal,
             Outcome(true, 4),
             {Kind::Completed,
              "情報の取得が完了しました。\n4 ページを取得できませんでした。\n"
              "保存したファイルを開きますか？",
              {"完了・4 ページ失敗", "3 件"}}},
        Case{"pages_not_fetched_no_record",
             RunStatus::NothingFound,
             Outcome(false, 1),
             {Kind::NothingFound,
              "該当する情報は見つかりませんでした。\n1 ページを取得できませんでした。",
              {"該当なし", "0 件・1 ページ失敗"}}},
        Case{"failed_writes",
             RunStatus::Normal,
             Outcome(true, 0, 2),
             {Kind::Error, kWrites2, {"エラー", "書き込み失敗"}}},
        Case{"failed_writes_and_pages",
             RunStatus::Normal,
             Outcome(true, 1, 2),
             {Kind::Error,
              kWrites2 + "\n1 ページを取得できませんでした。",
              {"エラー", "書き込み失敗"}}},
        // A stop the user asked for stays silent, even over a short file.
        Case{"failed_writes_stopped",
             RunStatus::Stopped,
             Stopped(true, 2),
             {Kind::Silent, "", {"中断", "3 件"}}},
        Case{"engine_error",
             RunStatus::Normal,
             Outcome(true, 0, 0, "std::bad_alloc"),
             {Kind::Error, "取得中にエラーが発生しました。\nstd::bad_alloc", kUnexpected}},
        Case{"engine_error_no_record",
             RunStatus::NothingFound,
             Outcome(false, 2, 0, "std::bad_alloc"),
             {Kind::Error,
              "取得中にエラーが発生しました。\nstd::bad_alloc\n2 "
              "ページを取得できませんでした。",
              kUnexpected}},
        // A failure is told even when the user had asked the run to stop.
        Case{"engine_error_stopped",
             RunStatus::Stopped,
             Outcome(true, 0, 0, "std::bad_alloc"),
             {Kind::Error, "取得中にエラーが発生しました。\nstd::bad_alloc", kUnexpected}},
        Case{"output_not_opened",
             RunStatus::NothingFound,
             NotOpened(),
             {Kind::Error, msg::kOutputNotOpened, kNotSaved}},
        // A dead site leads the message, also when nothing was found.
        Case{"site_lost",
             RunStatus::NothingFound,
             [] {
                 // The one failed page still gets its own line, but below the lost site. With
                 // nothing found and no site_lost this outcome would be of the kind NothingFound.
                 RunOutcome outcome = Outcome(false, 1);
                 // The message shows the address and the wording for the kind of error; the detail
                 // "timeout" does not appear in it. File errors differ: their detail follows in
                 // brackets.
                 outcome.site_lost = Error{ErrorKind::kTimedOut, "127.0.0.1:1", "timeout"};
                 return outcome;
             }(),
             {Kind::Error,
              "サイトに接続できませんでした（127.0.0.1:1: 時間切れになりました）。\n"
              "1 ページを取得できませんでした。",
              {"エラー", "接続できません"}}},
        // A redesigned site leads the message as a dead site does.
        Case{"layout_changed",
             RunStatus::NothingFound,
             [] {
                 RunOutcome outcome = Outcome(false, 1);
                 // Here the page's address stands alone in the brackets, without a wording for the
                 // kind, since the sentence already says what went wrong.
                 outcome.layout_changed = Error{
                     ErrorKind::kPageNotUnderstood, "http://127.0.0.1:1/area/search1.php", {}};
                 return outcome;
             }(),
             {Kind::Error,
              "サイトのページの形式が変わったため読み取れませんでした（http://127.0.0.1:1/area/"
              "search1.php）。\n1 ページを取得できませんでした。",
              {"エラー", "ページを読めません"}}},
        // Most records without a key value: a warning beside the usual end.
        Case{"key_fields_mostly_empty",
             RunStatus::Normal,
             [] {
                 RunOutcome outcome = Outcome(true);
                 // Three records looked at, two of them with an empty 登録番号, none counted in the
                 // last number. Two of three is more than half, so the warning appears, while kind
                 // and labels stay those of a good run.
                 outcome.empty_fields = {3, 2, 0};
                 return outcome;
             }(),
             {Kind::Completed,
              "情報の取得が完了しました。\n3 件のレコードのうち 2 件で「登録番号」が空です。"
              "サイトのページの形式が変わった可能性があります。\n保存したファイルを開きますか？",
              {"完了", "3 件"}}},
        Case{"key_fields_half_empty",
             RunStatus::Normal,
             [] {
                 RunOutcome outcome = Outcome(true);
                 // Two of four is exactly half, for both counted fields, and that is not enough
                 // for the warning. The label still says "3 件", as it is taken from records and
                 // not from the 4 here.
                 outcome.empty_fields = {4, 2, 2};
                 return outcome;
             }(),
             {Kind::Completed, msg::kDoneQuestion, {"完了", "3 件"}}},
        Case{"output_not_opened_is_a_folder",
             RunStatus::NothingFound,
             NotOpened(Error{ErrorKind::kIsFolder, "/data/out.csv", "Is a directory"}),
             {Kind::Error,
              "保存先のファイルを作成できませんでした。\n情報は保存されていません。\n"
              "ファイルではなくフォルダーです: /data/out.csv (Is a directory)",
              kNotSaved}},
        // A continued run tells what it met on its way back in, in the
        // command line's words.
        Case{"resumed_with_carried_pages_and_a_lost_entry",
             RunStatus::Normal,
             [] {
                 // The three failed pages include the two carried over, so the message says 3, of
                 // which 2 are from before, and the label says 3 and not 5.
                 RunOutcome outcome = Outcome(true, 3);
                 outcome.carried_failed_pages = 2;
                 // Area index 12 is shown by its name, 東京都23区, then the two serials as 1234/5678.
                 // The 4 is the position after which the run went on.
                 outcome.missing_resume_entry = MissingResumeEntry{12, "1234", "5678", 4};
                 return outcome;
             }(),
             {Kind::Completed,
              "情報の取得が完了しました。\n3 ページを取得できませんでした。\n"
              "うち 2 ページは前回までの取得で取得できなかったものです。\n"
              "東京都23区 の一覧に前回最後に取得した項目（1234/5678）がないため、"
              "4 件目の次から続けました。\n保存したファイルを開きますか？",
              {"完了・3 ページ失敗", "3 件"}}},
        Case{"resumed_nothing_found_with_a_lost_entry",
             RunStatus::NothingFound,
             [] {
                 RunOutcome outcome = Outcome(false);
                 // Index 52 is the last of the 53 areas, 海外. The notice is given even when nothing
                 // was found, but no question follows, as there is no record to open.
                 outcome.missing_resume_entry = MissingResumeEntry{52, "1", "2", 1};
                 return outcome;
             }(),
             {Kind::NothingFound,
              "該当する情報は見つかりませんでした。\n"
              "海外 の一覧に前回最後に取得した項目（1/2）がないため、1 件目の次から続けました。",
              {"該当なし", "0 件"}}},
        // A failed write that the run can go on from says what to mend and
        // how to go on; one that cannot, only what happened.
        Case{"failed_write_disk_full_resumable",
             RunStatus::Normal,
             [] {
                 RunOutcome outcome = Outcome(true, 0, 1);
                 // The kind of error chooses the advice: a full disk asks for more free space.
                 outcome.output_error =
                     Error{ErrorKind::kDiskFull, "/data/弁理士一覧.csv", "No space left on device"};
                 // Without this flag the message would end after the reason, as in the read-only
                 // case below, and the label would lose "・再開可".
                 outcome.resumable = true;
                 return outcome;
             }(),
             {Kind::Error,
              "ファイルへの書き込みに 1 回失敗しました。保存したファイルは不完全です。\n"
              "ディスクがいっぱいです: /data/弁理士一覧.csv (No space left on device)\n"
              "保存先のディスクの空きを増やしてから、続きを取得してください。\n"
              "同じ取得エリアで同じファイルを選んで「取得開始」を押すと、続きから取得できます。",
              {"エラー", "書き込み失敗・再開可"}}},
        Case{"failed_write_read_only_not_resumable",
             RunStatus::Normal,
             [] {
                 RunOutcome outcome = Outcome(true, 0, 1);
                 // With an empty detail the line ends at the path, without empty brackets.
                 outcome.output_error = Error{ErrorKind::kReadOnly, "/data/a.csv", {}};
                 return outcome;
             }(),
             {Kind::Error,
              "ファイルへの書き込みに 1 回失敗しました。保存したファイルは不完全です。\n"
              "読み取り専用です: /data/a.csv",
              {"エラー", "書き込み失敗"}}},
        Case{"output_not_opened_stopped",
             RunStatus::Stopped,
             NotOpened(),
             {Kind::Error, msg::kOutputNotOpened, kNotSaved}},
        // A run compared with its previous file tells what changed under the
        // first line, and where the report is; an update also how many
        // records it took over.
        Case{"updated_with_a_report",
             RunStatus::Normal,
             [] {
                 RunOutcome outcome = Outcome(true);
                 // The four numbers are added, removed, changed and unconfirmed, and a 0 is
                 // printed too. After them come the report's path, the 37 records taken over from
                 // the previous file, and the reason a report failed, here none.
                 outcome.changes = ChangeSummary{
                     {4, 2, 0, 1}, "/data/保存 先/弁理士一覧_変更.csv", 37, std::nullopt};
                 return outcome;
             }(),
             {Kind::Completed,
              "情報の取得が完了しました。\n"
              "追加 4 件、削除 2 件、変更 0 件、未確認 1 件（変更の一覧: /data/保存 "
              "先/弁理士一覧_変更.csv）\n"
              "37 件は前回のファイルから引き継ぎました（ページの取得なし）。\n"
              "保存したファイルを開きますか？",
              {"完了", "3 件"}}},
        Case{"compared_without_a_report",
             RunStatus::Normal,
             [] {
                 RunOutcome outcome = Outcome(true, 1);
                 // An empty path leaves out the brackets with the report, and 0 records taken over
                 // leave out that line. The failed page comes after the changes.
                 outcome.changes = ChangeSummary{{0, 0, 5, 0}, "", 0, std::nullopt};
                 return outcome;
             }(),
             {Kind::Completed,
              "情報の取得が完了しました。\n追加 0 件、削除 0 件、変更 5 件、未確認 0 件\n"
              "1 ページを取得できませんでした。\n保存したファイルを開きますか？",
              {"完了・1 ページ失敗", "3 件"}}},
        // The previous file was left as it was: the message says where the
        // new one is, last, next to the question to open it.
        Case{"kept_beside_the_previous_file",
             RunStatus::Normal,
             [] {
                 // Two failed pages, so that the order can be seen: changes first, then the pages,
                 // then the new file's place.
                 RunOutcome outcome = Outcome(true, 2);
                 outcome.changes =
                     ChangeSummary{{1, 0, 0, 3}, "/data/弁理士一覧_変更.csv", 0, std::nullopt};
                 outcome.kept_beside = "/data/弁理士一覧 (2).csv";
                 return outcome;
             }(),
             {Kind::Completed,
              "情報の取得が完了しました。\n"
              "追加 1 件、削除 0 件、変更 0 件、未確認 3 件（変更の一覧: "
              "/data/弁理士一覧_変更.csv）\n"
              "2 ページを取得できませんでした。\n"
              "前回のファイルはそのまま残し、新しいファイルは /data/弁理士一覧 (2).csv "
              "に保存しました。\n保存したファイルを開きますか？",
              {"完了・2 ページ失敗", "3 件"}}},
        // A dead site leads; the new file's place still follows.
        Case{"site_lost_kept_beside",
             RunStatus::Normal,
             [] {
                 RunOutcome outcome = Outcome(true, 1);
                 outcome.site_lost = Error{ErrorKind::kTimedOut, "127.0.0.1:1", "timeout"};
                 // The place of the new file comes last, and no question follows: an error does
                 // not offer to open the file, though records were found.
                 outcome.kept_beside = "/data/新.csv";
                 return outcome;
             }(),
             {Kind::Error,
              "サイトに接続できませんでした（127.0.0.1:1: 時間切れになりました）。\n"
              "1 ページを取得できませんでした。\n"
              "前回のファイルはそのまま残し、新しいファイルは /data/新.csv に保存しました。",
              {"エラー", "接続できません"}}},
        // A run that was to replace the file chosen and did not finish: the
        // file is as it was, and the records so far are elsewhere.
        Case{"stopped_update_pending",
             RunStatus::Stopped,
             [] {
                 RunOutcome outcome = Stopped(true, 0, true);
                 outcome.records = 52;
                 // The label says that the chosen file is as it was, "元のまま", in place of the
                 // count. The stop is silent, so neither 52 nor 136 is shown.
                 outcome.pending_replacement =
                     PendingReplacement{"/data/弁理士一覧_更新中.csv", 136};
                 return outcome;
             }(),
             {Kind::Silent, "", {"中断", "元のまま・再開可"}}},
        Case{"failed_write_pending",
             RunStatus::Normal,
             [] {
                 RunOutcome outcome = Outcome(true, 0, 1);
                 outcome.records = 41;
                 // The message says 40 and not 41: the record whose write failed must not be
                 // promised to the user as kept. The 136 is the size of the previous list, which
                 // still stands in the chosen file.
                 outcome.records_before_failed_write = 40;
                 outcome.output_error = Error{ErrorKind::kDiskFull, "/data/弁理士一覧_更新中.csv",
                                              "No space left on device"};
                 outcome.resumable = true;
                 // The path tells where the records so far are; the chosen file itself is named
                 // without its folder.
                 outcome.pending_replacement =
                     PendingReplacement{"/data/弁理士一覧_更新中.csv", 136};
                 return outcome;
             }(),
             {Kind::Error,
              "ファイルへの書き込みに 1 回失敗しました。\n"
              "弁理士一覧.csv は前回の一覧（136 件）のまま変わっていません。\n"
              "ここまでに取得した 40 件は /data/弁理士一覧_更新中.csv "
              "にあります。続きを最後まで取得すると 弁理士一覧.csv を置き換えます。\n"
              "ディスクがいっぱいです: /data/弁理士一覧_更新中.csv (No space left on device)\n"
              "保存先のディスクの空きを増やしてから、続きを取得してください。\n"
              "同じ取得エリアで同じファイルを選んで「取得開始」を押すと、続きから取得できます。",
              {"エラー", "書き込み失敗・再開可"}}},
        Case{"site_lost_book_over_a_file_of_the_users",
             RunStatus::Normal,
             [] {
                 RunOutcome outcome = Outcome(true);
                 outcome.site_lost = Error{ErrorKind::kTimedOut, "127.0.0.1:1", "timeout"};
                 // With no path the message says that the records are kept for going on, without a
                 // place. With no count the chosen file is called unchanged, not a previous list
                 // of so many entries. The 3 comes from records.
                 outcome.pending_replacement = PendingReplacement{"", std::nullopt};
                 return outcome;
             }(),
             {Kind::Error,
              "サイトに接続できませんでした（127.0.0.1:1: 時間切れになりました）。\n"
              "弁理士一覧.csv は元のまま変わっていません。\n"
              "ここまでに取得した 3 件は続きのために保存してあります。続きを最後まで取得すると "
              "弁理士一覧.csv を置き換えます。",
              {"エラー", "接続できません"}}},
        // The update was applied; only its report is missing, and why.
        Case{"updated_report_not_written",
             RunStatus::Normal,
             [] {
                 RunOutcome outcome = Outcome(true);
                 // The empty path together with an error means that a report was wanted and could
                 // not be written. The reason gets its own line after the records taken over, and
                 // the run still counts as completed: the kind is Completed and the label "完了".
                 outcome.changes =
                     ChangeSummary{{1, 0, 0, 0},
                                   "",
                                   2,
                                   Error{ErrorKind::kIsFolder, "/data/弁理士一覧_変更.csv", {}}};
                 return outcome;
             }(),
             {Kind::Completed,
              "情報の取得が完了しました。\n"
              "追加 1 件、削除 0 件、変更 0 件、未確認 0 件\n"
              "2 件は前回のファイルから引き継ぎました（ページの取得なし）。\n"
              "変更の一覧を保存できませんでした（ファイルではなくフォルダーです: "
              "/data/弁理士一覧_変更.csv）。\n"
              "保存したファイルを開きますか？",
              {"完了", "3 件"}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace palvenor::ui
