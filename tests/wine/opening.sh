# The opening every script of the Wine harness shares, sourced after the
# script has read its arguments: the repository's root, the helpers for the
# stand-in site and for waiting, and, when the script has set linux_build to
# the Linux build's folder, its programs ($linux_cli, $standin and the others
# find_linux_programs names).
#   . "$(dirname "${BASH_SOURCE[0]}")/opening.sh"
# Every script runs in the prefix the harness keeps in its build folder
# (ctest sets it); never in the user's own prefix under $HOME.
case "${WINEPREFIX:-}" in
  "" | "$HOME/.wine" | "$HOME/.wine/")
    echo "${0##*/}: WINEPREFIX must name the build folder's prefix (ctest sets it)" >&2
    exit 1
    ;;
esac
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

# For the window scripts: the first X window of that exact title, and the
# window probe ($probe_exe) run with its arguments, its lines without CR.
window_named() { xdotool search --name "^$1\$" | head -n 1 | grep .; }
probe() { timeout 30 wine "$probe_exe" "$@" | tr -d '\r'; }

# Ends a script as failed: the reason, and what the window's desktop logged
# ($work/desktop.log, when there is one).
fail() {
  echo "${0##*/}: $*" >&2
  [ -f "${work:-}/desktop.log" ] && sed 's/^/  desktop: /' "$work/desktop.log" >&2
  exit 1
}
