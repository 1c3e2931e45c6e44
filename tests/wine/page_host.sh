#!/usr/bin/env bash
# Starts and stops the page host of the Linux build (page_host/ here) for the
# Windows tests; its address goes into ADDRESS_FILE, which they read.
#   page_host.sh start LINUX_BUILD_DIR ADDRESS_FILE
#   page_host.sh stop  LINUX_BUILD_DIR ADDRESS_FILE
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/opening.sh"
host="$2/tests/wine/page_host/palvenor-page-host"
address_file=$3
pid_file="$address_file.pid"
not_running() { ! kill -0 "$1"; }
case "$1" in
  start)
    [ -x "$host" ] || { echo "missing $host: build the Linux tree first" >&2; exit 1; }
    rm -f "$address_file"
    # Detached from ctest's output pipe; it ends by itself after 30 minutes
    # should the stop never come.
    "$host" "$address_file" 1800 </dev/null >"$address_file.log" 2>&1 &
    echo $! >"$pid_file"
    if ! wait_for 10 test -s "$address_file"; then
      echo "the page host wrote no address in 10 s:" >&2
      cat "$address_file.log" >&2
      exit 1
    fi
    echo "page host at $(cat "$address_file")"
    ;;
  stop)
    [ -s "$pid_file" ] || exit 0
    pid=$(cat "$pid_file")
    kill "$pid" 2>/dev/null || true
    wait_for 5 not_running "$pid" || kill -9 "$pid" 2>/dev/null || true
    rm -f "$pid_file" "$address_file"
    ;;
esac
