# Shell functions for the scripts that run against the stand-in site; source
# this file, do not run it.

# Starts the stand-in site on a free loopback port, in the background, and
# waits up to ten seconds for the address it prints once it listens.
#   start_standin PROGRAM OUTPUT_FILE [OPTION...]
# Sets standin_pid and standin_base; fails when the site printed no address.
start_standin() {
  local program=$1 output=$2
  shift 2
  "$program" --port 0 "$@" >"$output" &
  standin_pid=$!
  standin_base=""
  local _
  for _ in $(seq 100); do
    standin_base=$(grep -m 1 '^http' "$output" 2>/dev/null || true)
    [ -n "$standin_base" ] && return 0
    kill -0 "$standin_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Stops the site start_standin started, if it still runs.
stop_standin() {
  if [ -n "${standin_pid:-}" ]; then
    kill "$standin_pid" 2>/dev/null || true
    wait "$standin_pid" 2>/dev/null || true
    standin_pid=""
  fi
}

# The Linux build's stand-in site and command line, for the scripts that run
# the Windows programs beside them. Sets standin and linux_cli; fails when
# either is not built.
#   find_linux_programs LINUX_BUILD_DIR
find_linux_programs() {
  standin="$1/src/standin/palvenor-standin"
  linux_cli="$1/src/cli/palvenor-cli"
  local program
  for program in "$standin" "$linux_cli"; do
    [ -x "$program" ] || { echo "missing $program: build the Linux tree first" >&2; return 1; }
  done
}
