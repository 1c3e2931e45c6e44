// The sentences the engine reports and both front ends show, UTF-8: why
// something failed, how a run ended, what an interrupted run kept. The
// windows' own captions, buttons and questions are in ui/window_texts.h.
#pragma once

namespace palvenor::msg {

inline constexpr char kNoAreaSelected[] = "都道府県は１つ以上を選択してください。";
inline constexpr char kFileInUse[] =
    "選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。";
// An existing file of the chosen name could not be removed, and not because
// another program holds it; the reason follows on a new line.
inline constexpr char kFileNotReplaced[] = "選択されたファイルを置き換えることができませんでした。";
inline constexpr char kNothingFound[] = "該当する情報は見つかりませんでした。";

inline constexpr char kFetching[] = "ページ情報を取得中...";
inline constexpr char kCountSuffix[] = " 件 取得中";

inline constexpr char kDefaultOutputName[] = "弁理士一覧.csv";

// The site address is missing or malformed; the detail follows on a new line.
inline constexpr char kSiteBaseMissing[] =
    "接続先のアドレス（SiteBase）が設定されていません。\n"
    "kst.ini の [Config] に SiteBase=https://ホスト名 を設定してください。";
inline constexpr char kSiteBaseInvalid[] =
    "接続先のアドレス（SiteBase）が正しくありません。\n"
    "http:// または https:// とホスト名だけを指定してください。";
// Where a malformed site address came from; it follows the value.
inline constexpr char kSiteBaseFromOption[] = "--site-base で指定";
inline constexpr char kSiteBaseFromEnvironment[] = "環境変数 PALVENOR_SITE_BASE で指定";
// After the settings file's path.
inline constexpr char kSiteBaseFromSettingsSuffix[] = " の [Config] SiteBase で指定";
inline constexpr char kSiteBaseBuiltIn[] = "ビルド時の既定値";

// A proxy that cannot be taken, by where it was given; the %s after the
// settings file's path is the value, without any user or password.
inline constexpr char kProxyOptionInvalidFormat[] =
    "--proxy の値を読み取れません: %s（system、none または http://ホスト:ポート）";
inline constexpr char kProxySettingInvalidFormat[] =
    "%s の [Config] Proxy を読み取れません: %s（system または http://ホスト:ポート）";
inline constexpr char kProxySettingCredentialsFormat[] =
    "%s の [Config] Proxy にはユーザー名とパスワードを書けません（%s）。\n"
    "ユーザー名とパスワードは --proxy で指定し、設定ファイルからは消してください。";

// The output file could not be created at the start of a run.
inline constexpr char kOutputNotOpened[] =
    "保存先のファイルを作成できませんでした。\n情報は保存されていません。";
// The run gave up on a site it could not reach; %s: the host, then why.
inline constexpr char kSiteLostFormat[] = "サイトに接続できませんでした（%s: %s）。";
// The run gave up on a site because of the proxy between; %s: the proxy's
// address, without user or password.
inline constexpr char kProxyUnreachableLostFormat[] = "プロキシ（%s）に接続できませんでした。";
inline constexpr char kProxyFailedLostFormat[] = "プロキシ（%s）がサイトに接続できませんでした。";
inline constexpr char kProxyAuthLostFormat[] =
    "プロキシ（%s）に認証を拒否されました。ユーザー名とパスワードを確かめてください。";
// The run stopped because the site's pages are no longer in the form it
// reads; %s: the address of one of them.
inline constexpr char kLayoutChangedFormat[] =
    "サイトのページの形式が変わったため読み取れませんでした（%s）。";
// Most records lack a value the site always gives; %d: the records, then
// those without it; %s: the column's name.
inline constexpr char kEmptyFieldFormat[] =
    "%d 件のレコードのうち %d 件で「%s」が空です。サイトのページの形式が変わった可能性があります。";
// An unexpected failure ended the run early; the reason follows on a new line.
inline constexpr char kRunFailed[] = "取得中にエラーが発生しました。";

// Why something failed: one short phrase per kind of failure, which the
// address or path and the system's own words may follow.
inline constexpr char kErrorCannotConnect[] = "接続できませんでした";
inline constexpr char kErrorNameNotFound[] = "名前を解決できませんでした";
inline constexpr char kErrorTls[] = "安全な接続（TLS）を確立できませんでした";
inline constexpr char kErrorTimedOut[] = "時間切れになりました";
inline constexpr char kErrorHttpStatus[] = "サーバーがエラーを返しました";
inline constexpr char kErrorTooLarge[] = "ページが大きすぎます";
inline constexpr char kErrorCutShort[] = "受信が途中で切れました";
inline constexpr char kErrorRedirect[] = "転送先をたどれませんでした";
inline constexpr char kErrorProxyUnreachable[] = "プロキシに接続できませんでした";
inline constexpr char kErrorProxyFailed[] = "プロキシがサイトに接続できませんでした";
inline constexpr char kErrorProxyAuth[] = "プロキシに認証を拒否されました";
inline constexpr char kErrorNetwork[] = "通信に失敗しました";
inline constexpr char kErrorNoSuchFile[] = "ファイルまたはフォルダーがありません";
inline constexpr char kErrorPermissionDenied[] = "アクセスが拒否されました";
inline constexpr char kErrorIsFolder[] = "ファイルではなくフォルダーです";
inline constexpr char kErrorDiskFull[] = "ディスクがいっぱいです";
inline constexpr char kErrorReadOnly[] = "読み取り専用です";
inline constexpr char kErrorOtherIo[] = "読み書きに失敗しました";
inline constexpr char kErrorBadArgument[] = "指定に誤りがあります";
inline constexpr char kErrorPageNotUnderstood[] = "ページの形式が想定と違います";
inline constexpr char kErrorUnexpected[] = "予期しないエラーが発生しました";
// Why a run cannot go on; the path, or what the journal holds, follows.
inline constexpr char kNoUnfinishedRun[] = "このファイルには続きから再開できる取得がありません";
inline constexpr char kJournalDamaged[] =
    "中断した取得の記録が壊れているため、続きから再開できません";
inline constexpr char kJournalOtherSite[] = "中断した取得は別の接続先に対するものです";
inline constexpr char kJournalOtherAreas[] = "中断した取得は別の取得エリアに対するものです";
inline constexpr char kJournalOtherForm[] =
    "中断した取得は別のファイル形式で保存しているため、その形式でしか再開できません";
inline constexpr char kOutputChanged[] =
    "中断した後でファイルが変更されているため、続きから再開できません";
// Why a previous file cannot be compared with; its path follows.
inline constexpr char kPreviousNotResultFile[] =
    "前回のファイルはこのツールで保存した一覧ではありません";
inline constexpr char kPreviousOtherSite[] = "前回のファイルは別の接続先から取得した一覧です";
inline constexpr char kPreviousOtherForm[] =
    "前回のファイルと同じ名前のまま、別のファイル形式で保存することはできません";
inline constexpr char kPreviousChanged[] =
    "中断した後で前回のファイルが変更されているため、続きから再開できません";
// Rows of the previous file that are no record; the file and the rows
// (kUnreadableLinesFormat) follow on a new line.
inline constexpr char kPreviousUnreadableRows[] =
    "前回のファイルに一覧の行として読み取れない行があるため、取得を始めませんでした。"
    "表計算ソフトで編集した場合は、列の数と並び、引用符（\"）を確かめてください。";
// The detail of it: %s the file's path, then the first line (of a book,
// row) numbers joined by kLineNumberSeparator; %d the lines not named.
inline constexpr char kUnreadableLinesFormat[] = "%s（%s 行目）";
inline constexpr char kUnreadableLinesMoreFormat[] = "%s（%s 行目ほか %d 行）";
inline constexpr char kLineNumberSeparator[] = "、";
// The list no longer holds the last entry done; %s: the area, the entry's
// identity; %d: the entries done before.
inline constexpr char kResumeEntryMissingFormat[] =
    "%s の一覧に前回最後に取得した項目（%s）がないため、%d 件目の次から続けました。";
// Pages that failed in an earlier run of a continued one; %d is a count.
inline constexpr char kCarriedFailuresFormat[] =
    "うち %d ページは前回までの取得で取得できなかったものです。";

// After a failed write that the run can go on from: what to mend first.
inline constexpr char kFreeSpaceToGoOn[] =
    "保存先のディスクの空きを増やしてから、続きを取得してください。";
inline constexpr char kMakeWritableToGoOn[] =
    "保存先に書き込めるようにしてから、続きを取得してください。";

// Added to the end-of-run message when something was lost; %d is a count.
inline constexpr char kFailedPagesFormat[] = "%d ページを取得できませんでした。";
inline constexpr char kFailedWritesFormat[] =
    "ファイルへの書き込みに %d 回失敗しました。保存したファイルは不完全です。";

// What a run that compared with a previous file found; %d: the records
// added, removed, changed and not checked; %s: the change report's path.
inline constexpr char kChangeSummaryFormat[] =
    "追加 %d 件、削除 %d 件、変更 %d 件、未確認 %d 件（変更の一覧: %s）";
// The same when no report was written.
inline constexpr char kChangeCountsFormat[] = "追加 %d 件、削除 %d 件、変更 %d 件、未確認 %d 件";
// Records taken over from the previous file without fetching their page;
// %d is a count.
inline constexpr char kReusedFormat[] =
    "%d 件は前回のファイルから引き継ぎました（ページの取得なし）。";
// The previous file was left as it was; %s: where the new one is.
inline constexpr char kKeptBesideFormat[] =
    "前回のファイルはそのまま残し、新しいファイルは %s に保存しました。";

// A run that was to replace the file at its path has not finished: that
// file is as it was. %s: its name; %d: the previous list's records.
inline constexpr char kPreviousUnchangedFormat[] =
    "%s は前回の一覧（%d 件）のまま変わっていません。";
inline constexpr char kFileUnchangedFormat[] = "%s は元のまま変わっていません。";
// Then where the run's records wait; %d: their count, %s: the waiting
// file, then the file they are to replace.
inline constexpr char kRecordsWaitFormat[] =
    "ここまでに取得した %d 件は %s にあります。続きを最後まで取得すると %s を置き換えます。";
// The same for an Excel book, whose records wait in the program's folder.
inline constexpr char kBookRecordsWaitFormat[] =
    "ここまでに取得した %d 件は続きのために保存してあります。続きを最後まで取得すると %s "
    "を置き換えます。";
// The failed writes of such a run; %d: their count.
inline constexpr char kFailedWritesPendingFormat[] = "ファイルへの書き込みに %d 回失敗しました。";
// The report of a compared run could not be written; the reason follows.
// The new file took the previous one's place all the same.
inline constexpr char kChangeReportFailed[] = "変更の一覧を保存できませんでした";

// The change report: its name's suffix, its first and last header names and
// the three kinds of change.
inline constexpr char kChangeReportSuffix[] = "_変更";
inline constexpr char kChangeColumn[] = "変更";
inline constexpr char kChangedColumnsColumn[] = "変更された列";
inline constexpr char kChangeAdded[] = "追加";
inline constexpr char kChangeRemoved[] = "削除";
inline constexpr char kChangeChanged[] = "変更";
// The new file's name's suffix while it waits beside the previous file it
// is to replace.
inline constexpr char kStagingSuffix[] = "_更新中";
// Between the names of the changed columns.
inline constexpr char kChangedColumnsSeparator[] = "、";

}  // namespace palvenor::msg
