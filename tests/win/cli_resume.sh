#!/usr/bin/env bash
# palvenor-cli.exe under Wine killed part-way through a run (SIGKILL: no
# chance to close anything), then `--resume --output FILE`: the journal in
# %LOCALAPPDATA%\Palvenor takes the run on, and the file ends as the bytes
# the Linux command line writes in one uninterrupted run of the same areas.
# The site it goes on against breaks every detail page already in the file
# (but the last, whose journal line the kill may have beaten), so a page
# fetched again would show as a failure.
# Run with WINEPREFIX set.
#   cli_resume.sh WINDOWS_CLI LINUX_BUILD_DIR
set -euo pipefail
windows_cli=$1
linux_build=$2
: "${WINEPREFIX:?}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
. "$root/scripts/lib/standin.sh"
find_linux_programs "$linux_build"
. "$root/scripts/lib/wait_for.sh"

work=$(mktemp -d)
cli_pid=""
cleanup() {
  [ -n "$cli_pid" ] && kill -KILL "$cli_pid" 2>/dev/null || true
  stop_standin
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "cli_resume: $*" >&2; exit 1; }
csv_lines() { if [ -f "$work/out.csv" ]; then wc -l <"$work/out.csv"; else echo 0; fi; }
enough_written() { [ "$(csv_lines)" -ge 6 ]; }

areas="0,12,27"
journals="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Palvenor"
windows_out="Z:${work//\//\\}\\out.csv"
export PALVENOR_SETTINGS_FILE="$work/kst.ini" PALVENOR_LOCK_FILE="palvenor-resume-$$"
start_standin "$standin" "$work/site.out" --scale small || fail "no stand-in site"

PALVENOR_PAGE_FILE="$work/linux.dat" PALVENOR_LOCK_FILE="$work/lock" timeout 60 "$linux_cli" \
  --quiet --areas "$areas" --site-base "$standin_base" --delay-ms 0 --output "$work/linux.csv" \
  >/dev/null
whole=$(wc -l <"$work/linux.csv")

# Paced, so that the kill lands with records written and more to come.
wine "$windows_cli" --quiet --areas "$areas" --site-base "$standin_base" --delay-ms 150 \
  --output "$windows_out" >"$work/first.out" 2>&1 &
cli_pid=$!
wait_for 30 enough_written || true
kill -KILL "$cli_pid" 2>/dev/null || fail "the run ended before it could be killed"
wait "$cli_pid" 2>/dev/null || true
cli_pid=""
kept=$(csv_lines)
[ "$kept" -ge 6 ] && [ "$kept" -lt "$whole" ] || fail "killed with $kept of $whole lines"
journal=$(grep -lF -- "$windows_out" "$journals"/*.journal) || fail "no journal in $journals"

mapfile -t done_pages < <(iconv -f CP932 -t UTF-8 "$work/out.csv" | grep -o '&serial=[0-9]*&' |
  head -n -1)
faults=()
for page in "${done_pages[@]}"; do faults+=(--fault reset "$page"); done
stop_standin
start_standin "$standin" "$work/site2.out" --scale small --port "${standin_base##*:}" \
  "${faults[@]}" || fail "the site did not come back on its address"

code=0
PALVENOR_PAGE_FILE="$work/windows.dat" timeout 120 wine "$windows_cli" --resume \
  --output "$windows_out" --delay-ms 0 >"$work/resume.out" 2>&1 || code=$?
[ "$code" -eq 0 ] || { cat "$work/resume.out" >&2; fail "--resume ended with $code"; }
cmp "$work/out.csv" "$work/linux.csv" || fail "the continued file differs from a whole run's"
[ ! -e "$journal" ] || fail "the journal outlived the finished run"
echo "killed at $kept of $whole lines; --resume fetched none of the ${#done_pages[@]} pages" \
  "done before it and wrote the same $(wc -c <"$work/linux.csv") bytes"
