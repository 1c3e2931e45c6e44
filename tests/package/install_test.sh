#!/usr/bin/env bash
# Checks the package's control fields, then installs it on this machine and
# uses what it installed: the command line for two areas against the
# installed stand-in site, with its settings in the per-user folders; the
# window on a virtual display; the manual page, the completion (also as
# bash-completion loads it) and the font alias. Then purges the package and
# checks that none of its files is left. Needs root; the package is purged
# whatever happens.
#   install_test.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
. "$root/scripts/lib/standin.sh"
. "$root/scripts/lib/wait_for.sh"

fail() {
  echo "install test: $*" >&2
  exit 1
}
[ "$(id -u)" = 0 ] || fail "needs root (it installs a package)"
if dpkg-query -W -f='${Status}' palvenor 2>/dev/null | grep -q 'installed'; then
  fail "palvenor is installed already; this test would remove it"
fi

work="$(mktemp -d)"
installed=0
pids=()
cleanup() {
  local p
  stop_standin
  for p in "${pids[@]}"; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  if [ "$installed" = 1 ]; then
    timeout 120 dpkg --purge palvenor >/dev/null || echo "install test: purge failed" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "-- control fields"
# Without bash-completion an interactive shell never loads the completion.
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -qE '(^|, *)bash-completion( |,|$)' <<<"$recommends" ||
  fail "Recommends lacks bash-completion: $recommends"

echo "-- dpkg -i"
installed=1
export DEBIAN_FRONTEND=noninteractive
# Machines trimmed for containers may exclude manual pages from every package.
if ! timeout 120 dpkg -i --path-include='/usr/share/man/*' "$deb"; then
  timeout 600 apt-get install -y -q -f --no-install-recommends || fail "dependencies not installed"
fi
dpkg-query -W -f='${Status}' palvenor | grep -q 'install ok installed' || fail "not installed"
dpkg -L palvenor >"$work/files"

echo "-- the command line against the stand-in site"
# A user whose settings hold the site and two areas: nothing on the command
# line says where, so the run shows that the installed layout is in effect.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/palvenor" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset PALVENOR_SITE_BASE PALVENOR_SETTINGS_FILE PALVENOR_PAGE_FILE PALVENOR_LOCK_FILE
start_standin /usr/bin/palvenor-standin "$work/standin.out" || fail "the stand-in site did not start"
ticks="1$(printf '0%.0s' $(seq 11))1$(printf '0%.0s' $(seq 40))"
printf '[Config]\r\nArea=%s\r\nSiteBase=%s\r\n' "$ticks" "$standin_base" \
  >"$XDG_CONFIG_HOME/palvenor/kst.ini"
(cd "$work" && timeout 120 palvenor-cli --delay-ms 0 --quiet --output out.csv) ||
  fail "palvenor-cli failed"
header=$(head -n 1 "$work/out.csv" | iconv -f CP932 -t UTF-8)
[[ $header == '"登録番号","弁理士名",'* ]] || fail "unexpected header: $header"
records=$(($(wc -l <"$work/out.csv") - 1))
[ "$records" -gt 1 ] || fail "no records in the output"
[ -d "$XDG_RUNTIME_DIR/palvenor" ] || fail "the page file was not in XDG_RUNTIME_DIR"
for f in /usr/bin/kst.ini /usr/bin/tmp.dat; do
  [ ! -e "$f" ] || fail "$f written beside the program"
done
echo "$records records"
stop_standin

echo "-- the window on a virtual display"
cat >"$work/window.sh" <<'WINDOW'
set -euo pipefail
work=$1
. "$2"
unset QT_QPA_PLATFORM
palvenor >"$work/window.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null || true' EXIT
shown() { xdotool search --onlyvisible --name '^Palvenor$' | head -n 1 | grep -q .; }
wait_for 30 shown || { echo "no window" >&2; exit 1; }
sleep 1
id=$(xdotool search --onlyvisible --name '^Palvenor$' | head -n 1)
import -window "$id" "$work/window.png"
WINDOW
declare -f wait_for >"$work/functions.sh"
timeout 90 xvfb-run -a -s '-screen 0 800x600x24' bash "$work/window.sh" "$work" \
  "$work/functions.sh" || { cat "$work/window.log" >&2; fail "the window was not shown"; }
colours=$(convert "$work/window.png" -format '%k' info:)
[ "$colours" -gt 20 ] || fail "the window looks blank ($colours colours)"

echo "-- manual pages, completion, font alias"
[ "$(man -w palvenor-cli)" = /usr/share/man/man1/palvenor-cli.1.gz ] || fail "man -w palvenor-cli"
[ "$(man -w -L ja palvenor-cli)" = /usr/share/man/ja/man1/palvenor-cli.1.gz ] ||
  fail "man -w -L ja palvenor-cli"
bash -c '. /usr/share/bash-completion/completions/palvenor-cli && complete -p palvenor-cli' \
  >/dev/null || fail "completion"
# As an interactive shell meets it: bash-completion finds the completion by
# the command's name the first time the command is completed.
bash -c '. /usr/share/bash-completion/bash_completion && __load_completion palvenor-cli &&
  complete -p palvenor-cli' >/dev/null || fail "bash-completion does not load the completion"
fc-match -f '%{family}\n' 'ＭＳ Ｐゴシック' | grep -q IPAPGothic || fail "font alias"

echo "-- purge"
timeout 120 dpkg --purge palvenor >/dev/null || fail "purge failed"
installed=0
! dpkg-query -W -f='${Status}' palvenor 2>/dev/null | grep -q 'installed' ||
  fail "still installed"
left=0
while read -r f; do
  # Folders shared with other packages stay; those of our own name go.
  if [ -L "$f" ] || [ -f "$f" ] || { [ -d "$f" ] && [[ $f == *palvenor* ]]; }; then
    echo "left behind: $f" >&2
    left=1
  fi
done <"$work/files"
[ "$left" = 0 ] || fail "files left after purge"
echo "install test passed"
