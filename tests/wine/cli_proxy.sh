#!/usr/bin/env bash
# palvenor-cli.exe under Wine through the test library's forward proxy on the
# Linux side, with a user and password on the command line: the same bytes
# as the Linux command line's direct run, over one kept connection to the
# proxy, the password in nothing it prints or leaves; and a proxy with
# nothing listening told as the proxy's, the run ending as one whose site is
# lost (exit 3).
#
# Wine's WinHTTP sends a plain request to the proxy in the site's own form
# (a path, not the whole address) when the proxy's host name is the site's,
# so the two are named apart (localhost and 127.0.0.1). HTTPS through the
# proxy's tunnel is not tried: under Wine the tunnel opens but the site
# answers the request in it 404, and with a proxy password the handshake
# fails (error 12157). WinHTTP's automatic proxy (a configuration script,
# detection) and the signed-in user's NTLM or Negotiate cannot be tried
# under Wine either.
#   cli_proxy.sh WINDOWS_CLI LINUX_BUILD_DIR
set -euo pipefail
windows_cli=$1
linux_build=$2
. "$(dirname "${BASH_SOURCE[0]}")/opening.sh"

work=$(mktemp -d)
proxy_pid=""
stop_proxy() {
  if [ -n "$proxy_pid" ]; then
    kill "$proxy_pid" 2>/dev/null || true
    wait "$proxy_pid" 2>/dev/null || true
    proxy_pid=""
  fi
}
trap 'stop_proxy; stop_standin; rm -rf "$work"' EXIT
areas="0,12,52"
mkdir -p "$work/出力 先"
export PALVENOR_DELAY_MS=0 PALVENOR_SETTINGS_FILE="$work/kst.ini"
unset http_proxy https_proxy all_proxy no_proxy HTTPS_PROXY ALL_PROXY NO_PROXY
user=taro
password=Wine-pw-7731

# start_proxy OUTPUT: the forward proxy, asking for the user and password;
# sets proxy_port.
start_proxy() {
  /usr/bin/python3 "$root/tests/common/forward_proxy.py" --auth "$user:$password" >"$1" &
  proxy_pid=$!
  proxy_port=""
  local _
  for _ in $(seq 100); do
    proxy_port=$(sed -n 's/^port //p' "$1")
    [ -n "$proxy_port" ] && return 0
    sleep 0.1
  done
  echo "the forward proxy did not start" >&2
  return 1
}

# count OUTPUT NAME: one of the counts the stopped proxy printed.
count() { sed -n "s/^$2 //p" "$1"; }

# through NAME SITE_BASE PROXY_HOST: the Windows run through the proxy
# beside the Linux direct run; the proxy's counts left in $work/NAME-proxy.out.
through() {
  local name=$1 base=$2 proxy_host=$3 out="$work/$1-proxy.out"
  start_proxy "$out"
  PALVENOR_PAGE_FILE="$work/win.dat" PALVENOR_LOCK_FILE="palvenor-test-$$" \
    timeout 60 wine "$windows_cli" --areas "$areas" --site-base "$base" --delay-ms 0 \
    --proxy "http://$user:$password@$proxy_host:$proxy_port" \
    --output "$work/出力 先/弁理士一覧-$name" >"$work/$name.stdout" 2>"$work/$name.stderr" || {
    cat "$work/$name.stderr" >&2
    return 1
  }
  stop_proxy
  PALVENOR_PAGE_FILE="$work/linux.dat" PALVENOR_LOCK_FILE="$work/lock" \
    timeout 60 "$linux_cli" --quiet --areas "$areas" --site-base "$base" --delay-ms 0 \
    --output "$work/$name-linux.csv"
  cmp "$work/出力 先/弁理士一覧-$name.csv" "$work/$name-linux.csv"
  [ "$(wc -l <"$work/$name-linux.csv")" -gt 1 ] || { echo "$name: no records" >&2; return 1; }
  if grep -rq "$password" "$work/$name.stdout" "$work/$name.stderr" "$work/出力 先" \
    "$work/kst.ini" 2>/dev/null; then
    echo "$name: the password shows" >&2
    return 1
  fi
  echo "$name: identical through the proxy; connections $(count "$out" connections)," \
    "requests $(count "$out" requests), tunnels $(count "$out" tunnels)," \
    "credentials seen $(count "$out" credentials-seen)"
  [ "$(count "$out" credentials-seen)" -gt 0 ]
}

start_standin "$standin" "$work/site.out" --scale small
through http "$standin_base" localhost
out="$work/http-proxy.out"
[ "$(count "$out" connections)" -eq 1 ] || { echo "http: the connection was not kept" >&2; exit 1; }
[ "$(count "$out" requests)" -gt 2 ]

# Nothing listening where the proxy should be: told as the proxy's.
dead_port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
set +e
PALVENOR_PAGE_FILE="$work/win.dat" PALVENOR_LOCK_FILE="palvenor-test-$$" \
  timeout 60 wine "$windows_cli" --areas "$areas" --site-base "$standin_base" --delay-ms 0 \
  --proxy "http://$user:$password@127.0.0.1:$dead_port" --output "$work/出力 先/dead" \
  >"$work/dead.stdout" 2>"$work/dead.stderr"
status=$?
set -e
[ "$status" -eq 3 ] || { echo "dead proxy: exit $status" >&2; cat "$work/dead.stderr" >&2; exit 1; }
grep -q "プロキシ（http://127.0.0.1:$dead_port）に接続できませんでした。" "$work/dead.stderr" || {
  echo "dead proxy: not told as the proxy's" >&2
  cat "$work/dead.stderr" >&2
  exit 1
}
! grep -q "$password" "$work/dead.stdout" "$work/dead.stderr"
echo "dead proxy: told as the proxy's, exit 3"
stop_standin
