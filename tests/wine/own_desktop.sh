#!/usr/bin/env bash
# Runs a GoogleTest program of the Windows build on a Wine desktop of its own,
# on the (virtual) display this script runs on: the shared wineserver's
# default desktop was made without a display and has no window driver.
# explorer does not hand on the program's exit code: its XML report tells.
#   own_desktop.sh PROGRAM.exe
set -euo pipefail
: "${WINEPREFIX:?}"
report=$(mktemp -d)
trap 'rm -rf "$report"' EXIT
timeout 50 wine explorer /desktop=palvenor-test,800x600 "$1" \
  --gtest_output="xml:Z:$report/report.xml" || true
summary=$(grep -m1 '<testsuites ' "$report/report.xml" 2>/dev/null) || {
  echo "own_desktop: no report from $1" >&2
  exit 1
}
echo "$summary"
grep -q ' failures="0"' <<<"$summary" && grep -q ' errors="0"' <<<"$summary" &&
  ! grep -q ' tests="0"' <<<"$summary"
