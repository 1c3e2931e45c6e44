#!/usr/bin/env bash
# palvenor-cli.exe under Wine trusts what the system trusts: with the stand-in
# site's self-signed certificate in the prefix's Root store, and no
# PALVENOR_CA_FILE, it writes the bytes the Linux command line writes; once
# the certificate is out of the store again, it fails as the Linux one does
# on a site it does not trust (the exit code and the message, up to the
# system's own words for the cause). The store is left as it was found.
#   cli_system_store.sh WINDOWS_CLI ROOT_STORE_PROBE LINUX_BUILD_DIR
set -euo pipefail
windows_cli=$1
root_store=$2
linux_build=$3
. "$(dirname "${BASH_SOURCE[0]}")/opening.sh"

work=$(mktemp -d)
cleanup() {
  timeout 30 wine "$root_store" remove "$work/cert.pem" || echo "could not take the certificate out of the Root store" >&2
  stop_standin
  rm -rf "$work"
}
trap cleanup EXIT
unset PALVENOR_CA_FILE
export PALVENOR_SETTINGS_FILE="$work/kst.ini" PALVENOR_JOURNAL_DIR="$work/journal"
areas="0,12,52"

"$standin" --make-cert "$work/cert.pem" "$work/key.pem" >/dev/null
start_standin "$standin" "$work/site.out" --scale small --tls "$work/cert.pem" "$work/key.pem"
base="https://localhost:${standin_base##*:}"

# run_windows NAME: its exit code into NAME.code, its messages into NAME.err
run_windows() {
  local started code=0
  started=$(date +%s%N)
  PALVENOR_PAGE_FILE="$work/win.dat" PALVENOR_LOCK_FILE="palvenor-test-$$" \
    timeout 60 wine "$windows_cli" --quiet --areas "$areas" --site-base "$base" --delay-ms 0 \
    --output "$work/$1.csv" 2>"$work/$1.err" || code=$?
  echo "$code" >"$work/$1.code"
  echo "$1: palvenor-cli.exe under Wine took $(( ($(date +%s%N) - started) / 1000000 )) ms, exit $code"
}

# run_linux NAME [CA_FILE]: as run_windows, with CA_FILE as PALVENOR_CA_FILE
run_linux() {
  local code=0
  env PALVENOR_PAGE_FILE="$work/linux.dat" PALVENOR_LOCK_FILE="$work/lock" ${2:+PALVENOR_CA_FILE="$2"} \
    timeout 60 "$linux_cli" --quiet --areas "$areas" --site-base "$base" --delay-ms 0 \
    --output "$work/$1.csv" 2>"$work/$1.err" || code=$?
  echo "$code" >"$work/$1.code"
}

timeout 30 wine "$root_store" add "$work/cert.pem"
run_windows trusted
run_linux trusted-linux "$work/cert.pem"
[ "$(cat "$work/trusted.code")" = 0 ] || { cat "$work/trusted.err" >&2; exit 1; }
cmp "$work/trusted.csv" "$work/trusted-linux.csv"
[ "$(wc -l <"$work/trusted.csv")" -gt 1 ] || { echo "trusted: no records" >&2; exit 1; }
echo "trusted through the Root store: $(wc -c <"$work/trusted.csv") bytes, identical"

timeout 30 wine "$root_store" remove "$work/cert.pem"
run_windows untrusted
run_linux untrusted-linux
echo "untrusted, Windows:"; cat "$work/untrusted.err"
echo "untrusted, Linux:"; cat "$work/untrusted-linux.err"
cmp "$work/untrusted.code" "$work/untrusted-linux.code"
[ "$(cat "$work/untrusted.code")" = 3 ] || { echo "untrusted: exit code is not 3" >&2; exit 1; }
# The failed page's line ends in the system's own words for the cause
# (libcurl's, WinHTTP's), which differ; the rest is the same text.
without_cause() {
  tr -d '\r' <"$1" | sed -E 's/^(palvenor-cli: +[^ ]+: [^ ]+ \([^:]*):.*\)$/\1)/'
}
diff <(without_cause "$work/untrusted.err") <(without_cause "$work/untrusted-linux.err")
tls_failure=$(sed -n 's/^inline constexpr char kErrorTls\[\] = "\(.*\)";$/\1/p' "$root/src/core/base/messages.h")
grep -qF "（localhost:${base##*:}: $tls_failure）" "$work/untrusted.err" ||
  { echo "untrusted: not told as a TLS failure" >&2; exit 1; }
echo "untrusted: exit code 3 and the same message on both"
