#!/usr/bin/env bash
# The real window under a real window manager on a virtual display (run it
# under xvfb-run): it offers no maximise, and a second copy, which leaves
# with 1 and without a word, brings the minimised first one to the front.
#   window_manager.sh PALVENOR_BINARY
set -euo pipefail
bin=$1
. "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/lib/wait_for.sh"
work="$(mktemp -d)"
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "window_manager: $*" >&2
  exit 1
}


manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
window_id() { xdotool search --onlyvisible --name '^Palvenor$' | head -n 1; }
minimised() { xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
in_front() { ! minimised && [ "$(xdotool getactivewindow)" = "$id" ]; }

export PALVENOR_SETTINGS_FILE="$work/kst.ini" PALVENOR_LOCK_FILE="$work/lock"
export PALVENOR_STATE_FILE="$work/state.ini" PALVENOR_PAGE_FILE="$work/tmp.dat"
export PALVENOR_JOURNAL_DIR="$work/journal"
unset QT_QPA_PLATFORM

openbox >/dev/null 2>&1 &
pids+=($!)
wait_for 10 manager_running || fail "the window manager did not start"
"$bin" >/dev/null 2>&1 &
pids+=($!)
wait_for 15 window_id || fail "the window did not appear"
id="$(window_id)"

actions="$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)"
[[ "$actions" == *_NET_WM_ACTION_MINIMIZE* ]] || fail "no minimise: $actions"
[[ "$actions" != *MAXIMIZE* ]] || fail "the window offers maximise: $actions"

xdotool windowminimize "$id"
wait_for 5 minimised || fail "the window did not minimise"
status=0
said="$("$bin" 2>&1)" || status=$?
[ "$status" = 1 ] || fail "the second copy left with $status, not 1"
[ -z "$said" ] || fail "the second copy said: $said"
wait_for 5 in_front || fail "the first window did not come to the front"
[ ! -e "$work/kst.ini" ] || fail "a settings file was written"
echo "window_manager: ok"
