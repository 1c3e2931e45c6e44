// The texts only the windows show, UTF-8: captions, buttons with their
// accelerators, the save dialog's title, the questions and the status lines.
// The save dialog's type lines are the forms' own, in core/config/output_name.h. The sentences of
// the engine they show beside these are in core/base/messages.h.
#pragma once

namespace palvenor::msg {

inline constexpr char kAppTitle[] = "Palvenor";
inline constexpr char kErrorCaption[] = "Error";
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
inline constexpr char kNothingFoundCaption[] = "検索終了";

// The status lines once a run has ended, until the next Start: how it ended
// above, the records or the reason below. Short enough for the 139 pixels
// the lines have at 96 dpi, with the largest counts.
inline constexpr char kEndDone[] = "完了";
inline constexpr char kEndStopped[] = "中断";
inline constexpr char kEndError[] = "エラー";
inline constexpr char kEndNothingFound[] = "該当なし";
// %d: the records the file holds.
inline constexpr char kEndRecordsFormat[] = "%d 件";
// In place of the records: the file chosen is as it was, its replacement
// unfinished.
inline constexpr char kEndUnchanged[] = "元のまま";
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
inline constexpr char kSaveDialogTitle[] = "取得情報の保存先を指定してください";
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
// What a screen reader calls the controls without a caption of their own.
inline constexpr char kAreaListName[] = "地域";
inline constexpr char kProgressBarName[] = "進捗";
inline constexpr char kCancelButtonCaption[] = "キャンセル (&C)";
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

// After a run that could not reach the site directly while the system has a
// proxy set up; asked once per user.
inline constexpr char kProxyCaption[] = "プロキシの確認";
inline constexpr char kProxyQuestion[] = "プロキシ経由で接続しますか？";
// Yes was kept: the next Start goes through the system's proxy.
inline constexpr char kProxySaved[] =
    "システムのプロキシ設定を使うように設定ファイルに保存しました。もう一度「開始」を押してください"
    "。";
// It could not be kept; the settings file's path follows.
inline constexpr char kProxyNotSaved[] = "プロキシの設定を設定ファイルに保存できませんでした: ";

// Continuing an interrupted run. The question replaces the save dialog's
// overwrite question for a file whose run can go on.
inline constexpr char kResumeQuestion[] = "前回中断した取得の続きから再開しますか？";
// Under the question: what the interrupted run has kept; %d: the records,
// the areas done, the areas of the run.
inline constexpr char kResumeProgressFormat[] = "保存済み: %d 件（%d / %d 地域を取得済み）";
inline constexpr char kResumeNoMeans[] = "いいえ: ファイルを削除して最初から取得します";
// The same for a run that replaces the file chosen once finished: what is
// kept, and what No gives up and starts again.
inline constexpr char kResumeKeepsFile[] =
    "元のファイルは、取得が最後まで終わるまでそのまま残ります。";
inline constexpr char kResumeNoUpdates[] =
    "いいえ: 途中までの更新を捨てて、元のファイルから更新をやり直します";
inline constexpr char kResumeNoCompares[] =
    "いいえ: 途中までの取得を捨てて、すべてのページを取得し直して元のファイルと比べます";
inline constexpr char kResumeNoReplaces[] =
    "いいえ: 途中までの取得を捨てて、最初から取得し直します";
inline constexpr char kResumeCaption[] = "再開確認";
// How the window goes on with such a run.
inline constexpr char kResumeInWindow[] =
    "同じ取得エリアで同じファイルを選んで「取得開始」を押すと、続きから取得できます。";

// Updating a result file. The question replaces the overwrite question for
// an existing result file of the same site; the resume question goes first.
inline constexpr char kUpdateQuestion[] = "既存のファイルを更新しますか？";
// Under the question: what each answer does.
inline constexpr char kUpdateYesMeans[] = "はい: 新しく載った弁理士のページだけを取得します";
inline constexpr char kUpdateNoMeans[] = "いいえ: すべてのページを取得し直して、前回と比べます";
inline constexpr char kUpdateCaption[] = "更新確認";

}  // namespace palvenor::msg
