// Texts only the command line shows, UTF-8. Texts shared with the window live
// in core/base/messages.h; none is repeated here.
#pragma once

namespace palvenor::cli::text {

inline constexpr char kProgramName[] = "palvenor-cli";

// Summary lines; %d is a count, %s the output file name.
inline constexpr char kSavedFormat[] = "%d 件を %s に保存しました。";
// After a failed write; %s the output file, %d the records before the failure.
inline constexpr char kIncompleteFormat[] =
    "%s は書き込みに失敗したため不完全です。最初の失敗までに %d 件を書き込みました。";
inline constexpr char kStoppedByUser[] = "取得処理を中断しました。";
// After kPreviousOtherForm: how to save in another form.
inline constexpr char kOtherFormNeedsOutput[] =
    "別の形式で保存するときは、--output で新しいファイルの名前を指定してください。";
// After a run that can go on; %s: the output file.
inline constexpr char kResumeHintFormat[] =
    "palvenor-cli --resume --output %s で続きから取得できます。";
inline constexpr char kRunFailed[] = "予期しないエラーのため取得処理を途中で終了しました: ";
inline constexpr char kFailedAddressPrefix[] = "  取得できなかったページ: ";

// Another instance holds the lock: a run in progress, or a window merely open.
inline constexpr char kAnotherInstance[] =
    "Palvenor は既に実行中です。実行中の取得処理が終わってから、もう一度実行してください。";
inline constexpr char kWindowOpen[] =
    "Palvenor のウィンドウが開いています。ウィンドウを閉じてから実行してください。";

// Progress display.
inline constexpr char kRemaining[] = "残り 約 ";
inline constexpr char kStopping[] = "中断しています（処理中の項目を終えてから停止します）...";

// Usage errors; the detail (option or value) follows the colon.
inline constexpr char kUnknownOption[] = "不明なオプションです: ";
inline constexpr char kMissingValue[] = "オプションに値がありません: ";
inline constexpr char kUnexpectedArgument[] = "余分な引数です: ";
inline constexpr char kUnknownArea[] = "不明な取得エリアです: ";
inline constexpr char kBadAreaRange[] = "取得エリアの範囲が正しくありません: ";
inline constexpr char kAreaCandidates[] = "候補: ";
inline constexpr char kSeeListAreas[] =
    "取得エリアの番号と名前は palvenor-cli --list-areas で確認できます。";
inline constexpr char kEmptyArea[] = "取得エリアの指定に空の項目があります: ";
// {max}: the longest pause allowed.
inline constexpr char kBadDelay[] = "--delay-ms には 0 から {max} までの整数を指定してください: ";
// The form words go between the two; the value follows.
inline constexpr char kBadFormatBefore[] = "--format には ";
inline constexpr char kBadFormatAfter[] = " のいずれかを指定してください: ";
inline constexpr char kEmptyOutput[] = "--output にファイル名を指定してください。";
inline constexpr char kEmptyUpdate[] = "--update に前回のファイルの名前を指定してください。";
inline constexpr char kUpdateIsFolder[] =
    "--update にはフォルダーではなくファイルの名前を指定してください: ";
inline constexpr char kOutputIsFolder[] =
    "--output にはフォルダーではなくファイルの名前を指定してください: ";
// No area given and none ticked in the settings file.
inline constexpr char kUseAreasOption[] =
    "--areas で取得エリアを指定してください（例: --areas 0-3,東京都23区）。";
// The site address is missing: the settings file's path follows the first.
inline constexpr char kSettingsFileIs[] = "設定ファイル: ";
inline constexpr char kSiteBaseOtherWays[] =
    "--site-base URL または環境変数 PALVENOR_SITE_BASE でも指定できます。";
// After a run that could not reach the site directly while the system has a
// proxy set up.
inline constexpr char kTryProxySystem[] =
    "プロキシ経由で接続するには --proxy system を付けて実行してください。";
inline constexpr char kSeeHelp[] = "使い方は palvenor-cli --help で確認できます。";

// {default}: the pause when none is given.
inline constexpr char kUsage[] =
    "使い方: palvenor-cli [オプション]\n"
    "\n"
    "弁理士の公開情報を取得エリアごとに取得し、CSV ファイル（Shift_JIS, CR LF）などに保存します。\n"
    "\n"
    "  --areas LIST      取得エリア。番号 (0-52)、範囲 (0-3)、名前 (東京都23区 など) または\n"
    "                    all "
    "をカンマ区切りで指定します。指定の順序に関係なく一覧の順に取得します。\n"
    "                    省略時は kst.ini で選択されている取得エリアを使います。\n"
    "  --output FILE     保存先 (既定: 弁理士一覧.csv)。拡張子が形式のもの (.csv, .xlsx) "
    "でなければ\n"
    "                    "
    "付けます。同名のファイルは置き換えます。ただし、このツールで同じ接続先から\n"
    "                    保存した一覧なら、すべて取得し直したうえで前回との違いを一覧にします。\n"
    "  --update FILE     前回のファイル FILE を更新します。一覧に残っている弁理士は FILE の内容を\n"
    "                    引き継ぎ (ページを取得しません)、新しい弁理士だけを取得します。\n"
    "                    保存先は --output、省略時は FILE です (取得が終わってから置き換えます)。\n"
    "  --no-changes      前回との違いの一覧 (ファイル名_変更.csv など) を作りません。\n"
    "  --format FORM     ファイル形式: sjis (CSV, Shift_JIS、既定)、utf8 (CSV, UTF-8 BOM 付き)、\n"
    "                    xlsx (Excel ブック、値はすべて文字列)。\n"
    "  --resume          --output のファイルに中断した取得の続きを書き込みます\n"
    "                    (取得エリア、接続先、ファイル形式は中断した取得のもの)。\n"
    "  --site-base URL   接続先のアドレス (http:// または https:// とホスト名)。\n"
    "  --delay-ms N      各ページ取得後の待ち時間 (ミリ秒、既定: {default})。\n"
    "  --proxy P         プロキシ: system (システムの設定)、none (直接接続) または\n"
    "                    http://[ユーザー:パスワード@]ホスト:ポート。省略時は kst.ini の\n"
    "                    Proxy、それもなければ直接接続します。\n"
    "  --quiet           進行状況を表示しません。\n"
    "  --list-areas      取得エリアの番号と名前を表示します。\n"
    "  -h, --help        この説明を表示します。\n"
    "  --version         バージョンを表示します。\n"
    "\n"
    "Ctrl-C で中断します（処理中の項目を保存してから終了します）。\n"
    "メッセージは UTF-8 で出力します。Windows のコンソールには UTF-16 で書くので、\n"
    "コードページに関係なく日本語が表示されます。\n"
    "終了コード: 0 完了 / 1 実行できない / 2 指定の誤り / 3 取得または書き込みの失敗あり / 130 "
    "中断\n"
    "\n"
    "Usage: palvenor-cli [options]\n"
    "\n"
    "Collects the public listings of registered patent attorneys area by area and saves\n"
    "them in one file: a CSV file (Shift_JIS, CR LF) by default.\n"
    "\n"
    "  --areas LIST      areas to collect: indexes (0-52), ranges (0-3), names (e.g. 東京都23区)\n"
    "                    or all, separated by commas; they run in list order whatever order\n"
    "                    is given.\n"
    "                    Default: the areas ticked in kst.ini.\n"
    "  --output FILE     the file (default 弁理士一覧.csv); the form's extension (.csv, .xlsx)\n"
    "                    is appended unless the name ends in it. An existing file is replaced;\n"
    "                    one this program saved from the same site is fetched anew and compared.\n"
    "  --update FILE     update the earlier result file FILE: entries still listed keep FILE's\n"
    "                    record (their pages are not fetched), new ones are fetched. Saved to\n"
    "                    --output, else over FILE once the run has finished.\n"
    "  --no-changes      write no report of the changes (FILE_変更.csv and so on).\n"
    "  --format FORM     sjis (CSV in Shift_JIS, the default), utf8 (CSV in UTF-8 with a BOM)\n"
    "                    or xlsx (an Excel book, every value a text cell).\n"
    "  --resume          go on with the interrupted run that wrote the --output file\n"
    "                    (its areas, site address and form are the interrupted run's).\n"
    "  --site-base URL   the directory site's address (http:// or https:// and a host).\n"
    "  --delay-ms N      pause after each page, in milliseconds (default {default}).\n"
    "  --proxy P         system (the system's proxy settings), none (connect directly) or\n"
    "                    http://[user:password@]host:port. Default: Proxy in kst.ini, else\n"
    "                    directly.\n"
    "  --quiet           show no progress.\n"
    "  --list-areas      print every area's index and name.\n"
    "  -h, --help        show this text.\n"
    "  --version         show the version.\n"
    "\n"
    "Ctrl-C stops the run after the entry in work; the file keeps every record so far.\n"
    "Messages are UTF-8; on a Windows console they are written as UTF-16, so Japanese\n"
    "shows whatever the console's code page.\n"
    "Exit codes: 0 done / 1 could not run / 2 usage or configuration error /\n"
    "            3 some pages or writes failed / 130 stopped\n";

}  // namespace palvenor::cli::text
