#!/usr/bin/env bash
# Keeps one wineserver alive for the Windows tests, so that each test program
# does not pay Wine's start-up; the prefix comes from WINEPREFIX.
#   wine_session.sh start   makes the prefix if needed, starts the server
#   wine_session.sh stop    ends the server (bounded)
set -euo pipefail
: "${WINEPREFIX:?}"
started=$(date +%s)
case "$1" in
  start)
    mkdir -p "$WINEPREFIX"
    # Detached from ctest's output pipe, which ctest would otherwise wait on.
    # A server already running for this prefix is used as it is.
    wineserver -p </dev/null >/dev/null 2>&1 || true
    timeout 240 wineboot -i </dev/null >/dev/null 2>&1
    echo "wine prefix ready in $(( $(date +%s) - started )) s: $WINEPREFIX"
    ;;
  stop)
    timeout 30 wineserver -k || true
    timeout 20 wineserver -w || true
    echo "wineserver ended in $(( $(date +%s) - started )) s"
    ;;
esac
