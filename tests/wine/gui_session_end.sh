#!/usr/bin/env bash
# palvenor.exe under Wine as the user signs off during a run, and what an
# accessibility client reads of its area list first. The ticks come from
# kst.ini and the save dialog opens in a Japanese folder with a space, where
# Start saves under the default 弁理士一覧.csv. Mid-run the system's two
# messages arrive (win_probe end-session): no box is shown, the process
# ends, the CSV holds the header and whole records only, kst.ini keeps the
# ticks, and palvenor-cli.exe --resume finishes the file into the bytes of
# an uninterrupted run.
# Run under xvfb-run, with WINEPREFIX set.
#   gui_session_end.sh PALVENOR_EXE PALVENOR_CLI_EXE WIN_PROBE_EXE LINUX_BUILD_DIR
set -euo pipefail
exe=$1
cli_exe=$2
probe_exe=$3
linux_build=$4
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
trap 'echo "gui_session_end: line $LINENO failed" >&2' ERR

windows_path() { local p=${1//\//\\}; echo "Z:$p"; }
csv_lines() { if [ -f "$csv" ]; then wc -l <"$csv"; else echo 0; fi; }
enough_written() { [ "$(csv_lines)" -ge 6 ]; }
focus() { wait_for 10 timeout 5 xdotool windowfocus --sync "$1" || fail "could not focus $1"; }
save_title='取得情報の保存先を指定してください'

# 北海道, 東京都23区, 京都府: 0, 12 and 27 of the 53, as kst.ini writes them.
areas="0,12,27"
ticks=$(for i in $(seq 0 52); do
  case ",$areas," in *",$i,"*) printf 1 ;; *) printf 0 ;; esac
done)
folder="$work/取得 結果"
csv="$folder/弁理士一覧.csv"
mkdir -p "$work/app" "$folder"
cp "$exe" "$work/app/palvenor.exe"
printf '[Config]\r\nArea=%s\r\n' "$ticks" >"$work/app/kst.ini"
# The dialog opens in the folder the last run saved in.
printf '\xEF\xBB\xBF[Window]\r\nLastFolder=%s\\\r\n' "$(windows_path "$folder")" >"$work/state.ini"
export PALVENOR_STATE_FILE="$(windows_path "$work/state.ini")"
export PALVENOR_LOCK_FILE="palvenor-session-test-$$"
export PALVENOR_DESKTOP_LOG="$work/desktop.log"
journals="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Palvenor"
: >"$work/desktop.log"

start_standin "$standin" "$work/site.out" --scale small || fail "no stand-in site"
PALVENOR_PAGE_FILE="$work/linux.dat" PALVENOR_LOCK_FILE="$work/lock" \
  PALVENOR_SETTINGS_FILE="$work/linux.ini" timeout 60 "$linux_cli" --quiet --areas "$areas" \
  --delay-ms 0 --site-base "$standin_base" --output "$work/linux.csv"
whole=$(wc -l <"$work/linux.csv")
# Paced, so that the session ends with records written and more to come.
export PALVENOR_SITE_BASE="$standin_base" PALVENOR_DELAY_MS=200

(cd "$work/app" && timeout 300 wine "$work/app/palvenor.exe" >"$work/app.out" 2>&1
 echo $? >"$work/app.rc") &
app_pid=$!
wait_for 60 window_named Palvenor || fail "the window did not appear"
window=$(window_named Palvenor)
wait_for 20 test "$(probe ticks | paste -sd,)" = "$areas" || fail "ticks loaded: $(probe ticks)"

# --- What a screen reader hears: the list's name, each row a check box
# named for its area, checked as ticked.
access=$(probe access) || fail "no accessible object: $access"
echo "$access" | head -n 3
[ "$(sed -n 1p <<<"$access")" = "list|地域|33" ] || fail "the list: $(sed -n 1p <<<"$access")"
[ "$(grep -c '^row|' <<<"$access")" -eq 53 ] || fail "rows: $(grep -c '^row|' <<<"$access")"
[ "$(grep '^row|' <<<"$access" | awk -F'|' '$5 == 1 { print $2 }' | paste -sd,)" = "$areas" ] ||
  fail "checked rows: $(grep '^row|.*|1$' <<<"$access")"
grep -qx 'row|12|東京都23区|44|1' <<<"$access" || fail "a ticked row: $(grep '^row|12|' <<<"$access")"
grep -qx 'row|1|青森県|44|0' <<<"$access" || fail "an unticked row: $(grep '^row|1|' <<<"$access")"
# The bar's name is a dynamic annotation, which Wine's oleacc keeps no
# record of: shown, not required.
echo "the bar as Wine's oleacc names it: $(grep '^progress' <<<"$access")"

# --- A run into the default name, ended by the session mid-way.
focus "$window"
xdotool key alt+r
wait_for 30 window_named "$save_title" || fail "no save dialog"
focus "$(window_named "$save_title")"
sleep 0.5
xdotool key alt+s
wait_for 60 enough_written || fail "the run did not write $csv"
kept_before=$(csv_lines)
[ "$kept_before" -lt "$whole" ] || fail "the run ended before the session did"
ended=$(probe end-session) || fail "the window did not answer the session's end: $ended"
[ "$(paste -sd, <<<"$ended")" = "query 1,ended" ] || fail "the session's end: $ended"
wait_for 20 test -f "$work/app.rc" || fail "the process did not end"
[ "$(cat "$work/app.rc")" = 0 ] || fail "exit $(cat "$work/app.rc")"
app_pid=""
! grep -q "MessageBox caption=" "$work/desktop.log" || fail "a box: $(grep MessageBox "$work/desktop.log")"

kept=$(csv_lines)
[ "$kept" -lt "$whole" ] || fail "the run was not stopped: $kept of $whole lines"
[ "$(tail -c 2 "$csv" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "the last line is cut"
[ "$(grep -c $'\r$' "$csv")" -eq "$kept" ] || fail "a line without CR LF"
cmp -n "$(wc -c <"$csv")" "$csv" "$work/linux.csv" || fail "the stopped file is not the start of the whole one"
grep -qx "Area=$ticks" <(tr -d '\r' <"$work/app/kst.ini") || fail "kst.ini: $(cat "$work/app/kst.ini")"
journal=$(grep -lF -- "$(windows_path "$csv" | sed 's/ /%20/g')" "$journals"/*.journal) ||
  fail "no journal for the stopped run in $journals"
echo "session ended at $kept of $whole lines: no box, exit 0, whole records, ticks kept"

code=0
PALVENOR_PAGE_FILE="$work/windows.dat" timeout 120 wine "$cli_exe" --resume \
  --output "$(windows_path "$csv")" --delay-ms 0 >"$work/resume.out" 2>&1 || code=$?
[ "$code" -eq 0 ] || { cat "$work/resume.out" >&2; fail "--resume ended with $code"; }
cmp "$csv" "$work/linux.csv" || fail "the continued file differs from a whole run's"
[ ! -e "$journal" ] || fail "the journal outlived the finished run"
echo "--resume finished the file: $(wc -c <"$csv") bytes, the same as an uninterrupted run"
