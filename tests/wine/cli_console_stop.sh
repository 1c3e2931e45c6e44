#!/usr/bin/env bash
# palvenor-cli.exe under Wine stopped from its console part-way through a run:
# Ctrl-C typed on the console, Ctrl-Break and the console window closing each
# end it with exit code 130 (the closing: or ended by the system once the run
# has finished), the CSV ending in a whole record and the summary saying how
# to go on; going on with --resume then completes the file to the bytes the
# Linux command line writes in one run. Ctrl-C while a page hangs ends the
# run within 5 s all the same, without that page, which going on fetches.
#   cli_console_stop.sh WINDOWS_CLI CONSOLE_EVENT_PROBE LINUX_BUILD_DIR
set -euo pipefail
windows_cli=$1
console_event=$2
linux_build=$3
. "$(dirname "${BASH_SOURCE[0]}")/opening.sh"

work=$(mktemp -d)
trap 'stop_standin; rm -rf "$work"' EXIT
export PALVENOR_SETTINGS_FILE="$work/kst.ini" PALVENOR_JOURNAL_DIR="$work/journal"
export PALVENOR_PAGE_FILE="$work/win.dat" PALVENOR_LOCK_FILE="palvenor-test-$$"
areas="0-12"
# The CSV's line count at which the event is sent: some records in, well
# before the end, which the pause between pages keeps far away.
lines=6
stopped_text="取得処理を中断しました。"
resume_text="palvenor-cli --resume --output"

start_standin "$standin" "$work/site.out" --scale small
PALVENOR_PAGE_FILE="$work/linux.dat" PALVENOR_LOCK_FILE="$work/lock" \
  timeout 60 "$linux_cli" --quiet --areas "$areas" --site-base "$standin_base" --delay-ms 0 \
  --output "$work/linux.csv"
full_lines=$(wc -l <"$work/linux.csv")

fail() { echo "$event: $*" >&2; cat "$work/$event.log" >&2; exit 1; }

# await_lines CSV: until CSV holds $lines lines, at most 30 s
await_lines() {
  local _
  for _ in $(seq 600); do
    [ "$(cat "$1" 2>/dev/null | wc -l)" -ge "$lines" ] && return 0
    sleep 0.05
  done
}

# The run on a terminal, which Wine makes the program's console, and Ctrl-C
# typed on it, SETTLE seconds after the CSV holds $lines lines; the exit code
# is appended to the log as the probe does, and the time from Ctrl-C to the
# program's end in ms to $work/took.
#   type_ctrl_c CSV LOG [SETTLE]
type_ctrl_c() {
  local csv=$1 log=$2 settle=${3:-0} code=0
  rm -f "$work/keys"
  mkfifo "$work/keys"
  timeout 50 script -qec "wine '$windows_cli' --areas $areas --site-base $standin_base \
    --delay-ms 200 --output '$csv' >'$log' 2>&1" /dev/null <"$work/keys" >"$work/terminal" &
  local terminal=$!
  exec 3>"$work/keys"
  await_lines "$csv"
  sleep "$settle"
  local sent
  sent=$(date +%s%N)
  printf '\003' >&3
  wait "$terminal" || code=$?
  echo $(( ($(date +%s%N) - sent) / 1000000 )) >"$work/took"
  exec 3>&-
  echo "exit $code" >>"$log"
}

# The closing may end the process before main() returns 130: Windows ends
# it with STATUS_CONTROL_C_EXIT once the handler has let the run finish.
for event in ctrl-c ctrl-break close; do
  started=$(date +%s%N)
  csv="$work/$event.csv"
  if [ "$event" = ctrl-c ]; then
    type_ctrl_c "$csv" "$work/$event.log"
  else
    timeout 50 wine "$console_event" $event "$csv" $lines "$work/$event.log" \
      "$windows_cli" --areas $areas --site-base "$standin_base" --delay-ms 200 --output "$csv" ||
      fail "the probe failed"
  fi
  code=$(sed -n 's/^exit //p' "$work/$event.log")
  case "$event:$code" in
    *:130 | close:3221225786) ;;
    *) fail "exit code $code, not 130" ;;
  esac
  grep -qF "$stopped_text" "$work/$event.log" || fail "no stop summary"
  grep -qF "$resume_text" "$work/$event.log" || fail "no word of --resume"
  [ "$(tail -c 1 "$csv" | od -An -c | tr -d ' ')" = '\n' ] || fail "the CSV ends part-way through a record"
  kept=$(wc -l <"$csv")
  [ "$kept" -ge "$lines" ] && [ "$kept" -lt "$full_lines" ] || fail "$kept lines kept of $full_lines"
  timeout 60 wine "$windows_cli" --quiet --resume --output "$csv" --delay-ms 0
  cmp "$csv" "$work/linux.csv"
  echo "$event: exit $code after $kept of $full_lines lines; went on to the same bytes;" \
    "$(( ($(date +%s%N) - started) / 1000000 )) ms"
done

# The run's first detail page hangs (once; the stall limit is a minute): the
# header is written, the list fetched, and Ctrl-C comes while the page hangs.
# The run must end within 5 s without that page, and going on fetches it,
# ending in the bytes the Linux command line writes against the same site.
event=hang
stop_standin
start_standin "$standin" "$work/site-hang.out" --scale small --fault-once hang search2.php
csv="$work/$event.csv"
lines=1
type_ctrl_c "$csv" "$work/$event.log" 3
took=$(cat "$work/took")
code=$(sed -n 's/^exit //p' "$work/$event.log")
[ "$code" = 130 ] || fail "exit code $code, not 130"
[ "$took" -lt 5000 ] || fail "ended $took ms after Ctrl-C"
grep -qF "$stopped_text" "$work/$event.log" || fail "no stop summary"
[ "$(wc -l <"$csv")" = 1 ] || fail "a record of the hanging page was written"
PALVENOR_PAGE_FILE="$work/linux.dat" PALVENOR_LOCK_FILE="$work/lock" \
  timeout 60 "$linux_cli" --quiet --areas "$areas" --site-base "$standin_base" --delay-ms 0 \
  --output "$work/linux-hang.csv"
timeout 60 wine "$windows_cli" --quiet --resume --output "$csv" --delay-ms 0
cmp "$csv" "$work/linux-hang.csv"
echo "$event: exit $code $took ms after Ctrl-C; went on to the same bytes"
