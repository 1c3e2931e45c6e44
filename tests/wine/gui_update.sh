#!/usr/bin/env bash
# palvenor.exe under Wine updating a list, as a person would: 弁理士一覧.csv
# in a Japanese folder with a space holds the stand-in's directory of one
# month (written by the Linux command line); the site then serves the next
# month at the same address. Start on that file asks one question, the
# update question, with no overwrite question of the save dialog before it.
# Cancel (Escape) goes back to idle and leaves the file as it was; Yes (by
# Enter) runs the update: the list replaced, the change report beside it and
# the summary in the completion question. A month on, an update cancelled
# leaves the list as it was, and No to going on starts the update over.
# Run under xvfb-run, with WINEPREFIX set.
#   gui_update.sh PALVENOR_EXE WIN_PROBE_EXE LINUX_BUILD_DIR
set -euo pipefail
exe=$1
probe_exe=$2
linux_build=$3
. "$(dirname "${BASH_SOURCE[0]}")/opening.sh"
# Wine's own dialogs and buttons in Japanese, as on the systems the tool is for.
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

work=$(mktemp -d)
app_pid=""
cleanup() {
  stop_app
  stop_standin
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "gui_update: line $LINENO failed" >&2' ERR

logged() { grep -qF -- "$1" "$work/desktop.log"; }
logged_count() { grep -cF -- "$1" "$work/desktop.log" || true; }
state_has() { probe state | grep -qx -- "$1"; }
questions_open() { probe questions | grep -q .; }
focus() { wait_for 10 timeout 5 xdotool windowfocus --sync "$1" || fail "could not focus $1"; }
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }
save_title='取得情報の保存先を指定してください'
update_asked='更新確認|既存のファイルを更新しますか？\nはい: 新しく載った弁理士のページだけを取得します\nいいえ: すべてのページを取得し直して、前回と比べます'

answer_box() {
  local box
  box=$(window_named "$1") || fail "no box $1"
  focus "$box"
  sleep 0.3
  xdotool key "$2"
}

# Start, and Save on the name the dialog offers in the folder it opens in:
# xdotool's keys put no Japanese text into Wine's dialog.
start_on_offered() {
  focus "$window"
  xdotool key alt+r
  wait_for 30 window_named "$save_title" || fail "no save dialog"
  focus "$(window_named "$save_title")"
  sleep 0.5
  xdotool key alt+s
}

mkdir -p "$work/app" "$work/保存 先"
cp "$exe" "$work/app/palvenor.exe"
csv="$work/保存 先/弁理士一覧.csv"
export PALVENOR_LOCK_FILE="palvenor-update-test-$$"
export PALVENOR_DESKTOP_LOG="$work/desktop.log"
: >"$work/desktop.log"
# The dialog opens in the folder of the list, with the default name, on the
# Shift-JIS type; every area ticked.
state="$work/状態 ファイル/state.ini"
mkdir -p "$(dirname "$state")"
export PALVENOR_STATE_FILE="$(windows_path "$state")"
printf '[Window]\r\nLastFolder=%s\\\r\nFileForm=sjis\r\n' "$(windows_path "$work/保存 先")" >"$state"
printf '[Config]\r\nArea=%s\r\n' "$(printf '1%.0s' $(seq 53))" >"$work/app/kst.ini"

# --- Last month's list, then the site a month on at the same address.
start_standin "$standin" "$work/site0.out" --scale small || fail "no stand-in site"
PALVENOR_SITE_BASE="$standin_base" PALVENOR_PAGE_FILE="$work/linux.dat" \
  PALVENOR_LOCK_FILE="$work/lock" PALVENOR_SETTINGS_FILE="$work/linux.ini" \
  timeout 120 "$linux_cli" --quiet --areas all --delay-ms 0 --output "$csv"
cp "$csv" "$work/previous.csv"
month0=$standin_base
stop_standin
start_standin "$standin" "$work/site1.out" --scale small --port "${month0##*:}" --revision 1 ||
  fail "no stand-in site at month 1"
[ "$standin_base" = "$month0" ] || fail "month 1 at $standin_base, not $month0"
export PALVENOR_SITE_BASE="$standin_base" PALVENOR_DELAY_MS=0

(cd "$work/app" && timeout 300 wine "$work/app/palvenor.exe" >"$work/app.out" 2>&1
 echo $? >"$work/app.rc") &
app_pid=$!
wait_for 60 window_named Palvenor || fail "the window did not appear"
window=$(window_named Palvenor)
wait_for 10 state_has "start=1 cancel=0 list=1 bar=0" || fail "not idle: $(probe state)"

# --- Cancel: one question, the update question; Escape goes back to idle
# and the file stays as it was.
start_on_offered
wait_for 20 questions_open || fail "no question after the save dialog"
[ "$(probe questions)" = "$update_asked" ] || fail "asked: $(probe questions)"
answer_box '更新確認' Escape
wait_for 20 logged "MessageBox caption=更新確認 flags=0x00040023 answer=2" ||
  fail "the update question: Yes / No / Cancel, answered Cancel by Escape"
wait_for 20 state_has "start=1 cancel=0 list=1 bar=0" || fail "not idle after Cancel: $(probe state)"
sleep 1
[ -z "$(probe questions)" ] || fail "a box after Cancel: $(probe questions)"
[ "$(logged_count 'MessageBox caption=')" -eq 1 ] || fail "boxes besides the update question"
cmp "$csv" "$work/previous.csv" || fail "Cancel touched the file"
[ "$(ls "$work/保存 先")" = "弁理士一覧.csv" ] || fail "files beside it: $(ls "$work/保存 先")"
echo "update question answered Cancel: idle, the file untouched"

# --- Yes by Enter: one question, then the run to its end.
start_on_offered
wait_for 20 questions_open || fail "no question after the save dialog"
[ "$(probe questions)" = "$update_asked" ] || fail "asked: $(probe questions)"
answer_box '更新確認' Return
wait_for 20 logged "MessageBox caption=更新確認 flags=0x00040023 answer=6" ||
  fail "the update question, Yes by Enter"
wait_for 120 window_named '処理確認' || fail "the update run did not end"
done_asked=$(probe questions)
echo "end of the update: $done_asked"
answer_box '処理確認' Return
wait_for 20 state_has "start=1 cancel=0 list=1 bar=1" || fail "not idle: $(probe state)"
[ "$(logged_count "MessageBox caption=$save_title")" -eq 0 ] ||
  fail "the save dialog asked its own overwrite question"
[ "$(logged_count 'MessageBox caption=')" -eq 3 ] || fail "questions besides the update and end ones"
report="$work/保存 先/弁理士一覧_変更.csv"
[ -f "$report" ] || fail "no change report beside the list"
! cmp -s "$csv" "$work/previous.csv" || fail "the list was not updated"
grep -qF "追加 " <<<"$done_asked" || fail "no summary in the end's message: $done_asked"
echo "update question answered Yes: one question, the list updated, the report beside it"

# --- A month on, the update cancelled in a page that hangs: the list stays
# byte for byte and the lines say so. Chosen again, the file asks whether to
# go on; No gives up the unfinished update only and starts it over from the
# list, to its end.
cp "$csv" "$work/month1.csv"
stop_standin
start_standin "$standin" "$work/site2.out" --scale small --port "${month0##*:}" --revision 2 \
  --fault-once hang search2.php || fail "no stand-in site at month 2"
staged="$work/保存 先/弁理士一覧_更新中.csv"
start_on_offered
wait_for 20 questions_open || fail "no question after the save dialog"
[ "$(probe questions)" = "$update_asked" ] || fail "asked: $(probe questions)"
answer_box '更新確認' Return
wait_for 30 test -f "$staged" || fail "the update did not start beside the list"
sleep 2
focus "$window"
xdotool key alt+c
wait_for 20 window_named '中断確認' || fail "no Cancel question"
answer_box '中断確認' Return
wait_for 60 state_has "start=1 cancel=0 list=1 bar=1" || fail "not idle after Cancel"
state_has "status2=中断" || fail "the end's line after Cancel: $(probe state)"
state_has "status=元のまま・再開可" || fail "the count line after Cancel: $(probe state)"
cmp "$csv" "$work/month1.csv" || fail "the cancelled update touched the list"
echo "update cancelled in a hanging page: the list as it was, the lines say so"

start_on_offered
wait_for 20 questions_open || fail "no question after the save dialog"
asked=$(probe questions)
[ "$(cut -d'|' -f1 <<<"$asked")" = "再開確認" ] || fail "asked: $asked"
grep -qF '元のファイルは、取得が最後まで終わるまでそのまま残ります。' <<<"$asked" ||
  fail "the resume question does not say the list stays: $asked"
grep -qF 'いいえ: 途中までの更新を捨てて、元のファイルから更新をやり直します' <<<"$asked" ||
  fail "the resume question's No: $asked"
answer_box '再開確認' n
wait_for 20 logged "MessageBox caption=再開確認 flags=0x00040023 answer=7" ||
  fail "the resume question, answered No"
wait_for 120 window_named '処理確認' || fail "the update started over did not end"
done_asked=$(probe questions)
answer_box '処理確認' Return
wait_for 20 state_has "start=1 cancel=0 list=1 bar=1" || fail "not idle: $(probe state)"
[ ! -e "$staged" ] || fail "the unfinished update's file outlived the update"
! cmp -s "$csv" "$work/month1.csv" || fail "the list was not updated"
grep -qF "追加 " <<<"$done_asked" || fail "no summary in the end's message: $done_asked"
echo "resume question answered No: the update started over from the list and ended"
