#!/usr/bin/env bash
# Both command lines against one stand-in site that misbehaves on chosen
# detail pages: a page that hangs, one cut short, one too large, redirects
# to file: and in a loop, a 503 with Retry-After, NUL bytes and ill-formed
# UTF-8. palvenor-cli.exe under Wine must write the same CSV bytes as the
# Linux palvenor-cli, end with the same exit code, list the same failed pages
# for the same kinds of failure, and wait no longer than the stall limit.
#   faults_against_standin.sh WINDOWS_CLI LINUX_BUILD_DIR
set -euo pipefail
windows_cli=$1
linux_build=$2
. "$(dirname "${BASH_SOURCE[0]}")/opening.sh"

work=$(mktemp -d)
trap 'stop_standin; rm -rf "$work"' EXIT
areas="0,12,27,28,52"
export PALVENOR_DELAY_MS=0 PALVENOR_SETTINGS_FILE="$work/kst.ini"
# Short limits, so that the hanging page costs seconds, not minutes.
export PALVENOR_STALL_TIMEOUT=2 PALVENOR_CONNECT_TIMEOUT=2

# The detail pages of a clean run give the pages to spoil.
start_standin "$standin" "$work/clean.out" --scale small
"$linux_cli" --quiet --areas "$areas" --site-base "$standin_base" --output "$work/clean.csv" \
  2>/dev/null
stop_standin
mapfile -t serials < <(iconv -f CP932 -t UTF-8 "$work/clean.csv" | grep -o '&serial=[0-9]*&' | head -8)
kinds=(hang reset huge redirect-file redirect-loop busy nul invalid-utf8)
[ ${#serials[@]} -eq ${#kinds[@]} ] || { echo "too few entries to spoil" >&2; exit 1; }
faults=()
for i in "${!kinds[@]}"; do faults+=(--fault "${kinds[$i]}" "${serials[$i]}"); done
start_standin "$standin" "$work/site.out" --scale small "${faults[@]}"

# run NAME PROGRAM...: the exit code into NAME.code, the failed pages into
# NAME.failed. Each run takes about 30 s: the hanging page costs three stall
# limits and two retry waits, the others their retry waits. A wait that
# outlasted its limit would end the run by the time-out here.
run() {
  local name=$1 started code=0
  shift
  started=$(date +%s)
  PALVENOR_PAGE_FILE="$work/$name.dat" timeout 60 "$@" --quiet --areas "$areas" \
    --site-base "$standin_base" --output "$work/$name.csv" 2>"$work/$name.err" || code=$?
  echo "$code" >"$work/$name.code"
  # The address and the kind of failure, not the system's own words.
  grep -o 'http://[^ ]* ([^:)]*' "$work/$name.err" | sort >"$work/$name.failed" || true
  echo "$name: exit $code in $(( $(date +%s) - started )) s, $(wc -l <"$work/$name.failed") failed pages"
}
run windows env PALVENOR_LOCK_FILE="palvenor-faults-$$" wine "$windows_cli"
run linux env PALVENOR_LOCK_FILE="$work/lock" "$linux_cli"

cat "$work/windows.err"
diff "$work/linux.failed" "$work/windows.failed"
cmp "$work/linux.code" "$work/windows.code"
[ "$(cat "$work/linux.code")" = 3 ] || { echo "the run should end incomplete" >&2; exit 1; }
cmp "$work/linux.csv" "$work/windows.csv"
echo "CSV identical: $(wc -c <"$work/linux.csv") bytes"
