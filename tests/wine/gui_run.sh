#!/usr/bin/env bash
# palvenor.exe under Wine on a virtual display, used as a person would: the
# areas ticked from the keyboard, Start (Alt+R), the save dialog, a whole run
# against the stand-in site on the Linux side, the completion question; the
# CSV must be the bytes the Linux command line writes for the same areas; the
# window tells the end on its status lines before the question. Then Cancel
# during a run into the default 弁理士一覧.csv in a Japanese folder with a
# space (no box after the confirmation, 中断 and the records on the lines, the
# file keeps whole records, in order), Start on that file (one question, the
# resume question with the progress; Yes goes on to the whole file), Start
# on a file that is no result file (the overwrite question once, No by
# Enter), a run over a finished file (the update question, answered No: every
# page again) that ends while the Cancel question is open (the question goes,
# the end is shown, Yes hands the file to the shell), a second
# copy (leaves with 1 and brings the minimised first one back), closing
# (kst.ini beside the unpacked copy), and the layout at 150 %. At 96 and
# 144 dpi every text the status lines can show fits their room.
# Run under xvfb-run, with WINEPREFIX set. With PALVENOR_SCREENSHOT_DIR set,
# the window is kept there as PNG at the end of the run and at 150 %.
#   gui_run.sh PALVENOR_EXE WIN_PROBE_EXE LINUX_BUILD_DIR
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
  timeout 30 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f \
    >/dev/null 2>&1 || true
  stop_standin
  rm -rf "$work"
}
trap cleanup EXIT

# A step that fails without a message of its own still says where.
trap 'echo "gui_run: line $LINENO failed" >&2' ERR

logged() { grep -qF -- "$1" "$work/desktop.log"; }
logged_count() { grep -cF -- "$1" "$work/desktop.log" || true; }
state_has() { probe state | grep -qx -- "$1"; }
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }
ticked_count_is() { [ "$(probe ticks | wc -l)" -eq "$1" ]; }
iconic_is() { [ "$(probe iconic)" = "$1" ]; }
progress_calls_over() { [ "$(logged_count SetProgressValue)" -gt "$1" ]; }
questions_open() { probe questions | grep -q .; }
save_title='取得情報の保存先を指定してください'
resume_question='前回中断した取得の続きから再開しますか？'
resume_no='いいえ: ファイルを削除して最初から取得します'

# The unpacked copy: a folder of its own, writable, so kst.ini and tmp.dat
# live beside it.
mkdir -p "$work/app"
cp "$exe" "$work/app/palvenor.exe"
export PALVENOR_LOCK_FILE="palvenor-gui-test-$$"
export PALVENOR_DESKTOP_LOG="$work/desktop.log"
# The window keeps its journals where an installed copy would.
journals="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Palvenor"
: >"$work/desktop.log"

start_app() {
  (cd "$work/app" && timeout 300 wine "$work/app/palvenor.exe" >"$work/app.out" 2>&1
   echo $? >"$work/app.rc") &
  app_pid=$!
  wait_for 60 window_named Palvenor || fail "the window did not appear"
  window=$(window_named Palvenor)
}

# Saves under the given name through the save dialog Start opens.
save_as() {
  wait_for 30 window_named "$save_title" || fail "no save dialog"
  focus "$(window_named "$save_title")"
  sleep 0.5
  xdotool key --delay 50 ctrl+a
  xdotool type --delay 20 "$(windows_path "$1")"
  xdotool key Return
}

# Saves under the name the dialog offers (弁理士一覧.csv) in the folder it
# opens in (the last one saved in), or in the Nth folder it lists there
# (folders first, in name order), opened from the list: xdotool's keys put no
# Japanese text into Wine's dialog, so a Japanese path cannot be typed.
save_offered() {
  wait_for 30 window_named "$save_title" || fail "no save dialog"
  focus "$(window_named "$save_title")"
  sleep 0.5
  if [ -n "${1:-}" ]; then
    xdotool key shift+Tab Home
    xdotool key --repeat "$1" Down
    xdotool key Return
    sleep 0.5
  fi
  xdotool key alt+s
}

# Focus can fail while a window is still being mapped: tried for a while.
focus() { wait_for 10 timeout 5 xdotool windowfocus --sync "$1" || fail "could not focus $1"; }

answer_box() {
  local box
  box=$(window_named "$1") || fail "no box $1"
  focus "$box"
  sleep 0.3
  xdotool key "$2"
}

start_standin "$standin" "$work/site.out" --scale small || fail "no stand-in site"
export PALVENOR_SITE_BASE="$standin_base" PALVENOR_DELAY_MS=50

# --- A whole run, from the keyboard.
start_app
layout=$(probe layout) || fail "controls outside the client area: $layout"
[ "$(head -n 1 <<<"$layout")" = "client 327 235" ] || fail "layout at 96 dpi: $layout"
labels=$(probe labels) || fail "status texts that do not fit at 96 dpi: $labels"
echo "status lines at 96 dpi: $labels"
# Wine has no taskbar to announce the button; the probe plays the shell.
probe taskbar-button
wait_for 20 logged "TaskbarButtonCreated hr=0x00000000" || fail "no taskbar list"

focus "$window"
sleep 0.5
# The select-all box has the focus: Tab to the list, tick 北海道, two rows
# down, tick 岩手県 (an area without entries).
xdotool key --delay 100 Tab space Down Down space
[ "$(probe ticks | paste -sd,)" = "0,2" ] || fail "ticked from the keyboard: $(probe ticks)"
xdotool key alt+r
save_as "$work/out.csv"

wait_for 90 window_named '処理確認' || fail "no completion question"
if [ -n "${PALVENOR_SCREENSHOT_DIR:-}" ]; then
  import -window "$window" "$PALVENOR_SCREENSHOT_DIR/window-windows.png"
fi
# The window has told the end before the question: idle, the bar full and
# on view, the launcher's progress gone, 完了 and the records on the lines.
state_has "start=1 cancel=0 list=1 bar=1" || fail "state at the question: $(probe state)"
state_has "status2=完了" || fail "the end's line at the question: $(probe state)"
for call in "MessageBeep 0x00000020" "FlashWindowEx flags=15 count=30 timeout=700" \
  "SetProgressValue 2000 2000 hr=0x00000000" "SetProgressState 0 hr=0x00000000"; do
  logged "$call" || fail "not asked of the shell before the question: $call"
done
answer_box '処理確認' Return
wait_for 20 logged "MessageBox caption=処理確認 flags=0x00040124 answer=7" ||
  fail "the completion question, No by Enter"
wait_for 20 state_has "start=1 cancel=0 list=1 bar=1" || fail "not idle: $(probe state)"

PALVENOR_PAGE_FILE="$work/linux.dat" PALVENOR_LOCK_FILE="$work/lock" \
  PALVENOR_SETTINGS_FILE="$work/linux.ini" timeout 60 "$linux_cli" --quiet --areas 0,2 \
  --delay-ms 0 --output "$work/linux.csv"
cmp "$work/out.csv" "$work/linux.csv" || fail "the window's CSV differs from the command line's"
[ "$(wc -l <"$work/linux.csv")" -gt 1 ] || fail "no records"
# The lines stay after the question: the records the file holds.
state_has "status=$(($(wc -l <"$work/linux.csv") - 1)) 件" || fail "the count line: $(probe state)"
echo "whole run: $(wc -c <"$work/out.csv") bytes, the same as the Linux command line's"

# --- Cancel during a run over every area, into the default name in a
# Japanese folder with a space: a path the window handed on narrow would be
# read in the ANSI code page (932 here) and miss the file.
stopped_csv="$work/取得 結果/弁理士一覧.csv"
mkdir -p "$(dirname "$stopped_csv")"
x=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^X=//p')
y=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^Y=//p')
xdotool mousemove $((x + 20)) $((y + 18)) click 1
wait_for 10 ticked_count_is 53 || fail "select-all ticked $(probe ticks | wc -l)"
focus "$window"
before=$(logged_count SetProgressValue)
xdotool key alt+r
# In $work, from the first run: app, then the Japanese folder.
save_offered 1
wait_for 20 test -f "$stopped_csv" || fail "the run did not write $stopped_csv"
wait_for 60 progress_calls_over $((before + 5)) || fail "the run did not get going"
focus "$window"
xdotool key alt+c
wait_for 20 window_named '中断確認' || fail "no Cancel question"
answer_box '中断確認' Return
wait_for 60 state_has "start=1 cancel=0 list=1 bar=1" || fail "not idle after Cancel"
logged "MessageBox caption=中断確認 flags=0x00040024 answer=6" || fail "Cancel question, Yes by Enter"
# No box after the confirmation: the end is on the lines alone.
sleep 2
[ -z "$(probe questions)" ] || fail "a box after the Cancel: $(probe questions)"
[ "$(logged_count 'MessageBox caption=')" -eq 2 ] || fail "boxes after the Cancel"
stopped_records=$(($(wc -l <"$stopped_csv") - 1))
state_has "status2=中断" || fail "the end's line after Cancel: $(probe state)"
state_has "status=$stopped_records 件・再開可" || fail "the count line after Cancel: $(probe state)"
labels=$(probe labels) || fail "the lines after Cancel: $labels"
PALVENOR_PAGE_FILE="$work/linux.dat" PALVENOR_LOCK_FILE="$work/lock" \
  PALVENOR_SETTINGS_FILE="$work/linux.ini" timeout 60 "$linux_cli" --quiet --areas all \
  --delay-ms 0 --output "$work/linux-all.csv"
stopped=$(wc -c <"$stopped_csv")
[ "$stopped" -lt "$(wc -c <"$work/linux-all.csv")" ] || fail "Cancel did not stop the run"
cmp -n "$stopped" "$stopped_csv" "$work/linux-all.csv" ||
  fail "the stopped file is not the start of the whole one"
echo "stopped run: $stopped bytes, whole records in order"

# --- Start on the stopped file: its journal in %LOCALAPPDATA%\Palvenor, one
# question (the resume question in place of the dialog's overwrite question),
# Yes by Enter, and the run goes on to the command line's whole file.
stopped_windows=$(windows_path "$stopped_csv")
journal=$(grep -lF -- "${stopped_windows// /%20}" "$journals"/*.journal) ||
  fail "no journal for the stopped run in $journals"
xdotool key alt+r
# The dialog opens in the stopped run's folder, with the default name.
save_offered
wait_for 20 questions_open || fail "no question after the save dialog"
asked=$(probe questions)
[ "$(wc -l <<<"$asked")" -eq 1 ] || fail "more than one question: $asked"
# The progress line: the records kept, and the areas done of the 53.
areas_done=$(sed -n 's|.*保存済み: [0-9]* 件（\([0-9]*\) / 53 地域を取得済み）.*|\1|p' <<<"$asked")
[ "$asked" = "再開確認|$resume_question\\n保存済み: $stopped_records 件（${areas_done:-?} / 53 地域を取得済み）\\n$resume_no" ] ||
  fail "asked: $asked"
[ "$areas_done" -lt 53 ] || fail "the stopped run counts every area done: $asked"
echo "resume question: $asked"
answer_box '再開確認' Return
wait_for 20 logged "MessageBox caption=再開確認 flags=0x00040023 answer=6" ||
  fail "the resume question: Yes / No / Cancel, Yes by Enter"
wait_for 120 window_named '処理確認' || fail "the continued run did not end"
answer_box '処理確認' Return
wait_for 20 state_has "start=1 cancel=0 list=1 bar=1" || fail "not idle: $(probe state)"
[ "$(logged_count 'MessageBox caption=')" -eq 4 ] || fail "questions asked besides the resume one"
cmp "$stopped_csv" "$work/linux-all.csv" || fail "the continued file differs from a whole run's"
[ ! -e "$journal" ] || fail "the journal outlived the finished run"
echo "continued run: one question, $(wc -c <"$stopped_csv") bytes, the whole file"

# --- A file that is no result file gets the overwrite question, once;
# Enter is No, which goes back to the dialog, whose Cancel leaves the file
# as it was.
printf 'メモ\r\n' >"$work/memo.csv"
cp "$work/memo.csv" "$work/memo.kept"
xdotool key alt+r
save_as "$work/memo.csv"
wait_for 20 questions_open || fail "no overwrite question"
[ "$(probe questions)" = "$save_title|memo.csv は既に存在します。\\n上書きしますか？" ] ||
  fail "asked: $(probe questions)"
answer_box "$save_title" Return
wait_for 20 logged "MessageBox caption=$save_title flags=0x00000134 answer=7" ||
  fail "the overwrite question: Yes / No, a warning, No by Enter"
wait_for 20 window_named "$save_title" || fail "No did not go back to the dialog"
[ -z "$(probe questions)" ] || fail "asked again: $(probe questions)"
focus "$(window_named "$save_title")"
xdotool key Escape
wait_for 20 state_has "start=1 cancel=0 list=1 bar=1" || fail "not idle: $(probe state)"
cmp "$work/memo.csv" "$work/memo.kept" || fail "the file was touched"
echo "existing file: the overwrite question once, No by Enter back to the dialog"

# --- The run ends while the Cancel question is open: the worker's calls are
# served inside the question's own loop, the question goes, and the end is
# shown. Every area, over the finished out.csv: the update question alone,
# answered No, fetches every page, so the file is the command line's whole
# one.
before=$(logged_count SetProgressValue)
asked_before=$(logged_count 'MessageBox caption=')
xdotool key alt+r
save_as "$work/out.csv"
wait_for 20 questions_open || fail "no update question"
[ "$(probe questions | cut -d'|' -f1)" = "更新確認" ] || fail "asked: $(probe questions)"
answer_box '更新確認' n
wait_for 20 logged "MessageBox caption=更新確認 flags=0x00040023 answer=7" ||
  fail "the update question, answered No"
[ "$(logged_count 'MessageBox caption=')" -eq $((asked_before + 1)) ] ||
  fail "more than the update question for out.csv"
wait_for 60 progress_calls_over $((before + 2)) || fail "the run did not get going"
focus "$window"
xdotool key alt+c
wait_for 20 window_named '中断確認' || fail "no Cancel question"
wait_for 120 window_named '処理確認' || fail "the run did not end under the open question"
logged "MessageBox caption=中断確認 flags=0x00040024 answer=7" ||
  fail "the Cancel question was not taken away as No"
# Yes: open the file. Wine associates no program with .csv files.
answer_box '処理確認' y
wait_for 20 logged "ShellExecute open result=" || fail "the file was not handed to the shell"
if ! grep -q 'ShellExecute open result=\([3-9][3-9]\|[0-9]\{3,\}\)' "$work/desktop.log"; then
  wait_for 20 window_named Error || fail "no Error box when no program took the file"
  answer_box Error Return
  wait_for 20 logged "MessageBox caption=Error flags=0x00040040" || fail "the Error box's style"
fi
wait_for 20 state_has "start=1 cancel=0 list=1 bar=1" || fail "not idle: $(probe state)"
cmp "$work/out.csv" "$work/linux-all.csv" || fail "the whole run's CSV differs"
echo "run ended under the Cancel question: $(wc -c <"$work/out.csv") bytes, the whole file;" \
  "$(grep -o 'ShellExecute open result=[0-9]*' "$work/desktop.log")"

# --- A second copy leaves with 1 and brings the first back.
probe minimize
wait_for 10 iconic_is 1 || fail "could not minimise"
second=0
(cd "$work/app" && timeout 60 wine "$work/app/palvenor.exe") || second=$?
[ "$second" -eq 1 ] || fail "second copy exit $second"
wait_for 10 iconic_is 0 || fail "the first copy stayed minimised"

# --- Closing when idle keeps the ticks beside the unpacked copy.
probe close
wait_for 30 test -f "$work/app.rc" || fail "the window did not close"
[ "$(cat "$work/app.rc")" = 0 ] || fail "exit $(cat "$work/app.rc")"
app_pid=""
grep -q "^Area=$(printf '1%.0s' $(seq 53))" "$work/app/kst.ini" || fail "kst.ini: $(cat "$work/app/kst.ini")"
[ ! -e "$work/app/tmp.dat" ] || fail "tmp.dat left behind"

# --- At 150 % the layout scales and nothing leaves the client area.
timeout 30 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
rm -f "$work/app.rc"
start_app
layout=$(probe layout) || fail "controls outside the client area at 144 dpi: $layout"
[ "$(head -n 1 <<<"$layout")" = "client 490 352" ] || fail "layout at 144 dpi: $layout"
labels=$(probe labels) || fail "status texts that do not fit at 144 dpi: $labels"
echo "status lines at 144 dpi: $labels"
if [ -n "${PALVENOR_SCREENSHOT_DIR:-}" ]; then
  import -window "$window" "$PALVENOR_SCREENSHOT_DIR/window-windows-144dpi.png"
fi
probe close
wait_for 30 test -f "$work/app.rc" || fail "the window did not close at 144 dpi"
app_pid=""
echo "layout: 327 x 235 at 96 dpi, 490 x 352 at 144 dpi"
