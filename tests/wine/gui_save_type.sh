#!/usr/bin/env bash
# The save dialog's type list in palvenor.exe under Wine, used from the
# keyboard as a person would: in a Japanese folder with a space, the dialog
# opens on the default type with 弁理士一覧.csv; 「Excel ブック (*.xlsx)」
# picked and the name's extension taken off, Save gives 弁理士一覧.xlsx and
# the per-user state file remembers xlsx; the next dialog opens on that type
# with 弁理士一覧.xlsx, and saving over that book asks the window's update
# question (the dialog's overwrite question is gui_run.sh's).
# Run under xvfb-run, with WINEPREFIX set.
#   gui_save_type.sh PALVENOR_EXE WIN_PROBE_EXE LINUX_BUILD_DIR
set -euo pipefail
exe=$1
probe_exe=$2
linux_build=$3
. "$(dirname "${BASH_SOURCE[0]}")/opening.sh"
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

work=$(mktemp -d)
app_pid=""
cleanup() {
  stop_app
  stop_standin
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "gui_save_type: line $LINENO failed" >&2' ERR

dialog_type_is() { probe save-dialog | grep -qxF "type=$1"; }
dialog_shows() { [ "$(probe save-dialog | paste -sd'|')" = "$1" ]; }
state_has() { probe state | grep -qx -- "$1"; }
focus() { wait_for 10 timeout 5 xdotool windowfocus --sync "$1" || fail "could not focus $1"; }
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }
save_title='取得情報の保存先を指定してください'
excel_line='Excel ブック (*.xlsx)'

mkdir -p "$work/app" "$work/保存 先"
cp "$exe" "$work/app/palvenor.exe"
export PALVENOR_LOCK_FILE="palvenor-save-type-test-$$"
# A state file of the test's own, in a Japanese folder with a space, so the
# type it leaves picked stays out of the other window tests; the dialog opens
# in the folder it names, as xdotool types no Japanese.
state="$work/状態 ファイル/state.ini"
mkdir -p "$(dirname "$state")"
export PALVENOR_STATE_FILE="$(windows_path "$state")"
printf '[Window]\r\nLastFolder=%s\\\r\n' "$(windows_path "$work/保存 先")" >"$state"

start_standin "$standin" "$work/site.out" --scale small || fail "no stand-in site"
export PALVENOR_SITE_BASE="$standin_base" PALVENOR_DELAY_MS=0

(cd "$work/app" && timeout 240 wine "$work/app/palvenor.exe" >"$work/app.out" 2>&1
 echo $? >"$work/app.rc") &
app_pid=$!
wait_for 60 window_named Palvenor || fail "the window did not appear"
window=$(window_named Palvenor)
focus "$window"
sleep 0.5
# 北海道 only.
xdotool key --delay 100 Tab space
xdotool key alt+r
wait_for 30 window_named "$save_title" || fail "no save dialog"
wait_for 10 dialog_shows "name=弁理士一覧.csv|type=CSVファイル (*.csv)" ||
  fail "the first dialog: $(probe save-dialog)"
focus "$(window_named "$save_title")"
sleep 0.5
# The type list (ファイルの種類(&T)), opened and its last line taken.
xdotool key alt+t alt+Down
sleep 0.3
xdotool key Down Down Return
wait_for 10 dialog_type_is "$excel_line" ||
  fail "Excel not picked: $(probe save-dialog)"
# Wine's dialog leaves the name's extension as it was when the type changes
# (the system's own dialog follows the type): the user takes it off, and the
# dialog gives the name the type's extension.
echo "after the pick: $(probe save-dialog | paste -sd' ')"
xdotool key alt+n End BackSpace BackSpace BackSpace BackSpace
wait_for 10 dialog_shows "name=弁理士一覧|type=$excel_line" ||
  fail "the name field: $(probe save-dialog)"
xdotool key alt+s
wait_for 90 window_named '処理確認' || fail "no completion question"
focus "$(window_named '処理確認')"
xdotool key Return
wait_for 20 state_has "start=1 cancel=0 list=1 bar=1" || fail "not idle: $(probe state)"
saved=$(cd "$work/保存 先" && ls)
[ "$saved" = "弁理士一覧.xlsx" ] || fail "saved in the folder: $saved"
tr -d '\r' <"$state" | grep -qx 'FileForm=xlsx' || fail "the state file: $(cat "$state")"
echo "saved as $saved; the state file: $(tr -d '\r' <"$state" | paste -sd' ')"

# --- The next dialog opens on the type picked, with the name in its
# extension; saving over that book, a result file of this site, asks the
# window's update question, not the dialog's overwrite question, and
# Cancel leaves the book as it was.
cp "$work/保存 先/弁理士一覧.xlsx" "$work/book-before.xlsx"
focus "$window"
xdotool key alt+r
wait_for 30 window_named "$save_title" || fail "no second save dialog"
wait_for 10 dialog_shows "name=弁理士一覧.xlsx|type=$excel_line" ||
  fail "the second dialog: $(probe save-dialog)"
second=$(probe save-dialog | paste -sd' ')
focus "$(window_named "$save_title")"
sleep 0.5
xdotool key alt+s
questions_open() { probe questions | grep -q .; }
wait_for 20 questions_open || fail "no update question"
[ "$(probe questions | cut -d'\' -f1)" = "更新確認|既存のファイルを更新しますか？" ] ||
  fail "asked: $(probe questions)"
focus "$(window_named '更新確認')"
xdotool key Escape
wait_for 20 state_has "start=1 cancel=0 list=1 bar=1" || fail "not idle: $(probe state)"
cmp -s "$work/保存 先/弁理士一覧.xlsx" "$work/book-before.xlsx" || fail "the book changed"
echo "next dialog: $second; the update question about the book, Cancel left it as it was"

probe close
wait_for 30 test -f "$work/app.rc" || fail "the window did not close"
app_pid=""
