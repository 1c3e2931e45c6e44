#!/usr/bin/env bash
# Keeps one wineserver alive for the Windows tests, so that each test program
# does not pay Wine's start-up; the prefix comes from WINEPREFIX.
#   wine_session.sh start   makes the prefix if needed, starts the server
#   wine_session.sh stop    ends the server (bounded)
# Wine's desktop is made by the boot and keeps the window driver it found
# then: booted without a display it has none, and no window of a later test
# can appear even on a display of its own. Without a display, the session
# therefore gets a virtual one that lives as long as the server.
set -euo pipefail
: "${WINEPREFIX:?}"
started=$(date +%s)
display_pid="$WINEPREFIX.display.pid"
case "$1" in
  start)
    mkdir -p "$WINEPREFIX"
    if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
      number_file=$(mktemp)
      Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" \
        </dev/null >/dev/null 2>&1 &
      echo $! >"$display_pid"
      for _ in $(seq 100); do
        [ -s "$number_file" ] && break
        sleep 0.1
      done
      DISPLAY=":$(head -n1 "$number_file")"
      export DISPLAY
      rm -f "$number_file"
    fi
    # Detached from ctest's output pipe, which ctest would otherwise wait on.
    # A server already running for this prefix is used as it is.
    wineserver -p </dev/null >/dev/null 2>&1 || true
    timeout 240 wineboot -i </dev/null >/dev/null 2>&1
    echo "wine prefix ready in $(( $(date +%s) - started )) s: $WINEPREFIX"
    ;;
  stop)
    timeout 30 wineserver -k || true
    timeout 20 wineserver -w || true
    if [ -f "$display_pid" ]; then
      kill "$(cat "$display_pid")" 2>/dev/null || true
      rm -f "$display_pid"
    fi
    echo "wineserver ended in $(( $(date +%s) - started )) s"
    ;;
esac
