#!/usr/bin/env bash
# An update run of palvenor-cli.exe under Wine beside the Linux palvenor-cli:
# last month's file written by each into a Japanese folder with a space, then
# updated against the stand-in's next month over itself; the new files and
# the change reports must be the same bytes. Then the update again while
# another program holds the file open: the system refuses the replace, the
# previous file stays as it was and the new one waits beside it.
#   cli_update.sh WINDOWS_CLI FILE_HOLDER LINUX_BUILD_DIR
set -euo pipefail
windows_cli=$1
file_holder=$2
linux_build=$3
. "$(dirname "${BASH_SOURCE[0]}")/opening.sh"

work=$(mktemp -d)
holder_pid=""
trap 'stop_standin; [ -z "$holder_pid" ] || kill "$holder_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
# The Tokyo wards and area 13, where an attorney moves in month 1.
areas="12,13"
export PALVENOR_DELAY_MS=0 PALVENOR_SETTINGS_FILE="$work/kst.ini"
mkdir -p "$work/win/取得 結果" "$work/linux/取得 結果"

# run_windows ARGS..., run_linux ARGS...: each program in its own folder,
# with its own page file, lock, journal folder and state folder, so that the
# same relative names ("取得 結果/弁理士一覧.csv") are its own files.
run_windows() {
  (cd "$work/win" && PALVENOR_PAGE_FILE="$work/win/tmp.dat" PALVENOR_LOCK_FILE="palvenor-test-$$" \
    PALVENOR_JOURNAL_DIR="$work/win/journal" PALVENOR_STATE_FILE="$work/win/state/window.ini" \
    timeout 120 wine "$windows_cli" --quiet --site-base "$standin_base" --areas "$areas" "$@")
}
run_linux() {
  (cd "$work/linux" && PALVENOR_PAGE_FILE="$work/linux/tmp.dat" PALVENOR_LOCK_FILE="$work/linux/lock" \
    PALVENOR_JOURNAL_DIR="$work/linux/journal" PALVENOR_STATE_FILE="$work/linux/state/window.ini" \
    timeout 120 "$linux_cli" --quiet --site-base "$standin_base" --areas "$areas" "$@")
}

file="取得 結果/弁理士一覧.csv"
report="取得 結果/弁理士一覧_変更.csv"
start_standin "$standin" "$work/site.out" --scale small
port=${standin_base##*:}
run_windows --output "$file" >/dev/null
run_linux --output "$file" >/dev/null
cmp "$work/win/$file" "$work/linux/$file"
cp "$work/win/$file" "$work/month0.csv"
# What the program remembers of the files it made, as month 0 left it.
cp -r "$work/win/state" "$work/state0"
stop_standin

# The next month at the same address: the records name the site.
"$standin" --port "$port" --scale small --revision 1 >"$work/site1.out" &
standin_pid=$!
wait_for 10 grep -q '^http' "$work/site1.out"
run_windows --update "$file" >"$work/win.out"
run_linux --update "$file" >"$work/linux.out"
cmp "$work/win/$file" "$work/linux/$file"
cmp "$work/win/$report" "$work/linux/$report"
! cmp -s "$work/win/$file" "$work/month0.csv" || { echo "the file was not updated" >&2; exit 1; }
grep -q '追加 ' "$work/win.out" || { echo "no summary: $(cat "$work/win.out")" >&2; exit 1; }
echo "update: the file ($(wc -c <"$work/linux/$file") bytes) and the report ($(wc -c <"$work/linux/$report") bytes) identical"

# Held open by another program: told at the start, before any page, as the
# run could not replace it at its end. Month 0's file and record back first.
cp "$work/month0.csv" "$work/win/$file"
rm -rf "$work/win/state"
cp -r "$work/state0" "$work/win/state"
rm -f "$work/win/取得 結果/弁理士一覧_更新中.csv"
wine "$file_holder" "$work/win/$file" "$work/release" >"$work/holder.out" &
holder_pid=$!
wait_for 30 grep -q held "$work/holder.out"
status=0
run_windows --update "$file" >"$work/held.out" 2>&1 || status=$?
touch "$work/release"
wait "$holder_pid" || true
holder_pid=""
echo "held: exit $status; $(cat "$work/held.out")"
[ "$status" = 1 ] || { echo "a file held open must be told before the run" >&2; exit 1; }
cmp "$work/win/$file" "$work/month0.csv"
[ ! -e "$work/win/取得 結果/弁理士一覧_更新中.csv" ] ||
  { echo "a run started over a held file" >&2; exit 1; }
grep -q '他のアプリケーションで使用中' "$work/held.out"
echo "held: told at the start, the previous file as it was"
