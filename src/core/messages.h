// Every text the program shows to a person, UTF-8. The window and the command
// line use the same ones.
#pragma once

namespace palvenor::msg {

inline constexpr char kAppTitle[] = "Palvenor";
inline constexpr char kErrorCaption[] = "Error";

inline constexpr char kNoAreaSelected[] = "都道府県は１つ以上を選択してください。";
inline constexpr char kFileInUse[] =
    "選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。";
// An existing file of the chosen name could not be removed, and not because
// another program holds it; the reason follows on a new line.
inline constexpr char kFileNotReplaced[] = "選択されたファイルを置き換えることができませんでした。";
inline constexpr char kCancelQuestion[] = "取得処理を中断します。\nよろしいですか？";
inline constexpr char kCancelCaption[] = "中断確認";
inline constexpr char kCloseQuestion[] = "取得処理の実行中ですが終了しますか？";
inline constexpr char kCloseCaption[] = "終了確認";
inline constexpr char kDoneQuestion[] =
    "情報の取得が完了しました。\n保存したファイルを開きますか？";
inline constexpr char kDoneCaption[] = "処理確認";
inline constexpr char kFileNotFound[] = "該当するファイルが見つかりませんでした。";
// No program took the saved file; its path follows on a new line.
inline constexpr char kOpenFailed[] = "保存したファイルを開くプログラムが見つかりませんでした。";
inline constexpr char kNothingFound[] = "該当する情報は見つかりませんでした。";
inline constexpr char kNothingFoundCaption[] = "検索終了";

inline constexpr char kFetching[] = "ページ情報を取得中...";
inline constexpr char kCountSuffix[] = " 件 取得中";

// The status lines once a run has ended, until the next Start: how it ended
// above, the records or the reason below. Short enough for the 139 pixels
// the lines have at 96 dpi, with the largest counts.
inline constexpr char kEndDone[] = "完了";
inline constexpr char kEndStopped[] = "中断";
inline constexpr char kEndError[] = "エラー";
inline constexpr char kEndNothingFound[] = "該当なし";
// %d: the records the file holds.
inline constexpr char kEndRecordsFormat[] = "%d 件";
// Added to the records: the same file can go on from here.
inline constexpr char kEndResumable[] = "・再開可";
// Added to 完了, or to the records of a run that found none; %d: the pages
// not fetched.
inline constexpr char kEndFailedPagesFormat[] = "・%d ページ失敗";
inline constexpr char kEndSiteLost[] = "接続できません";
inline constexpr char kEndLayoutChanged[] = "ページを読めません";
inline constexpr char kEndNotSaved[] = "保存できません";
inline constexpr char kEndWriteFailed[] = "書き込み失敗";
inline constexpr char kEndRunFailed[] = "予期しないエラー";

inline constexpr char kDefaultOutputName[] = "弁理士一覧.csv";
inline constexpr char kSaveDialogTitle[] = "取得情報の保存先を指定してください";
inline constexpr char kSaveDialogFilter[] = "CSVファイル (*.csv)";
// Asked before a chosen file is replaced, where the save dialog leaves that
// question to the program; %s: the file's name.
inline constexpr char kOverwriteQuestionFormat[] = "%s は既に存在します。\n上書きしますか？";
// Asked by the program itself for a chosen file that holds an interrupted
// run of other areas; %s: the file's name, then those areas.
inline constexpr char kOverwriteOtherRunFormat[] =
    "%s は既に存在します。\n"
    "このファイルには、別の取得エリア（%s）で中断した取得の続きが残っています。\n"
    "上書きすると、その続きは取得できなくなります。\n上書きしますか？";
inline constexpr char kOverwriteCaption[] = "上書き確認";
// Between area names, and after the first few of a long list; %d: the rest.
inline constexpr char kAreaSeparator[] = "、";
inline constexpr char kMoreAreasFormat[] = " ほか %d 地域";
inline constexpr char kSelectAllCaption[] = " 取得エリアの選択 : ";
inline constexpr char kStartCaption[] = "取得開始 (&R)";
inline constexpr char kCancelButtonCaption[] = "キャンセル (&C)";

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
// Start asks for the site address when none is set anywhere; the end of a
// run that could not reach the site offers to change it in the same dialog.
// The prompt: its first part, the settings file's path, its last part.
inline constexpr char kSiteBaseAskCaption[] = "接続先の設定";
inline constexpr char kSiteBaseAskPrompt[] =
    "接続先のアドレス（SiteBase）を入力してください。\n"
    "例: https://ホスト名　http://ホスト名:ポート番号\n"
    "アドレスは次の設定ファイルに保存されます。";
inline constexpr char kSiteBaseAskPromptEnd[] =
    "サイトに接続できなかったときは、そのとき表示される確認から変更できます。";
inline constexpr char kSiteBaseAskInitial[] = "https://";
// Why the dialog stays open with what was typed; shown under the field.
// A malformed address gets kSiteBaseInvalid.
inline constexpr char kSiteBaseAskEmpty[] = "アドレスが入力されていません。";
inline constexpr char kSiteBaseAskSchemeAdded[] =
    "http:// または https:// で始まっていないため、https:// を補いました。\n"
    "http で接続するサイトなら http:// に直してから OK を押してください。";
// After a run that could not reach the site or read its pages, under the
// reason, when the address is the one kept in the settings file.
inline constexpr char kSiteBaseChangeCaption[] = "接続先の確認";
inline constexpr char kSiteBaseChangeQuestion[] = "接続先のアドレスを変更しますか？";
// The chosen file already holds records from the address in use.
inline constexpr char kSiteBaseChangeNeedsNewFile[] =
    "このファイルの続きを別のアドレスから取得することはできません。"
    "アドレスを変更したら、新しいファイルに保存してください。";
// The same end, when the address was not set in the window: the address and
// where it was set follow, as "value（origin）".
inline constexpr char kSiteBaseInUse[] = "接続先のアドレス: ";
// A changed address could not be kept; the settings file's path follows.
inline constexpr char kSiteBaseChangeNotSaved[] =
    "接続先のアドレスを設定ファイルに保存できませんでした。";
// The settings file could not keep the address; its path follows.
inline constexpr char kSiteBaseNotSaved[] =
    "接続先のアドレスを設定ファイルに保存できませんでした。今回の取得にだけ使います。";

// The output file could not be created at the start of a run.
inline constexpr char kOutputNotOpened[] =
    "保存先のファイルを作成できませんでした。\n情報は保存されていません。";
// The run gave up on a site it could not reach; %s: the host, then why.
inline constexpr char kSiteLostFormat[] = "サイトに接続できませんでした（%s: %s）。";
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

// Continuing an interrupted run. The question replaces the save dialog's
// overwrite question for a file whose run can go on.
inline constexpr char kResumeQuestion[] = "前回中断した取得の続きから再開しますか？";
// Under the question: what the interrupted run has kept; %d: the records,
// the areas done, the areas of the run.
inline constexpr char kResumeProgressFormat[] = "保存済み: %d 件（%d / %d 地域を取得済み）";
inline constexpr char kResumeNoMeans[] = "いいえ: ファイルを削除して最初から取得します";
inline constexpr char kResumeCaption[] = "再開確認";
// Why a run cannot go on; the path, or what the journal holds, follows.
inline constexpr char kNoUnfinishedRun[] = "このファイルには続きから再開できる取得がありません";
inline constexpr char kJournalDamaged[] =
    "中断した取得の記録が壊れているため、続きから再開できません";
inline constexpr char kJournalOtherSite[] = "中断した取得は別の接続先に対するものです";
inline constexpr char kJournalOtherAreas[] = "中断した取得は別の取得エリアに対するものです";
inline constexpr char kOutputChanged[] =
    "中断した後でファイルが変更されているため、続きから再開できません";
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
// How the window goes on with such a run.
inline constexpr char kResumeInWindow[] =
    "同じ取得エリアで同じファイルを選んで「取得開始」を押すと、続きから取得できます。";

// Added to the end-of-run message when something was lost; %d is a count.
inline constexpr char kFailedPagesFormat[] = "%d ページを取得できませんでした。";
inline constexpr char kFailedWritesFormat[] =
    "ファイルへの書き込みに %d 回失敗しました。保存したファイルは不完全です。";

}  // namespace palvenor::msg
