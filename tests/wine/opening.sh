# The opening every script of the Wine harness shares, sourced after the
# script has read its arguments: the repository's root, the helpers for the
# stand-in site and for waiting, and, when the script has set linux_build to
# the Linux build's folder, its programs ($linux_cli, $standin and the others
# find_linux_programs names).
#   . "$(dirname "${BASH_SOURCE[0]}")/opening.sh"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
. "$root/scripts/lib/standin.sh"
. "$root/scripts/lib/wait_for.sh"
if [ -n "${linux_build:-}" ]; then
  find_linux_programs "$linux_build"
fi

# Ends the program a script started in the background (its process id in
# app_pid; nothing when empty), whatever state the script stopped in.
stop_app() {
  if [ -n "${app_pid:-}" ]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
}
