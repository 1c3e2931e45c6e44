#!/usr/bin/env bash
# palvenor-cli.exe under Wine and the Linux palvenor-cli fetch the same areas
# from one stand-in site; their CSV files must be the same bytes, in both CSV
# forms, and the Excel book must hold the same texts. Over HTTP on
# 127.0.0.1, then over HTTPS as localhost (Wine matches no IP address in a
# certificate) with the site's self-signed certificate as PALVENOR_CA_FILE.
#   cli_against_standin.sh WINDOWS_CLI LINUX_BUILD_DIR
set -euo pipefail
windows_cli=$1
linux_build=$2
. "$(dirname "${BASH_SOURCE[0]}")/opening.sh"

work=$(mktemp -d)
trap 'stop_standin; rm -rf "$work"' EXIT
# Areas with kanji names, an empty area and the last one; a Japanese folder
# name for the Windows output.
areas="0,12,27,28,52"
mkdir -p "$work/出力"
export PALVENOR_DELAY_MS=0 PALVENOR_SETTINGS_FILE="$work/kst.ini"

# compare NAME SITE_BASE
compare() {
  local name=$1 base=$2 started
  started=$(date +%s%N)
  PALVENOR_PAGE_FILE="$work/win.dat" PALVENOR_LOCK_FILE="palvenor-test-$$" \
    timeout 60 wine "$windows_cli" --quiet --areas "$areas" --site-base "$base" --delay-ms 0 \
    --output "$work/出力/$name.csv"
  echo "$name: palvenor-cli.exe under Wine took $(( ($(date +%s%N) - started) / 1000000 )) ms"
  PALVENOR_PAGE_FILE="$work/linux.dat" PALVENOR_LOCK_FILE="$work/lock" \
    timeout 60 "$linux_cli" --quiet --areas "$areas" --site-base "$base" --delay-ms 0 \
    --output "$work/$name-linux.csv"
  cmp "$work/出力/$name.csv" "$work/$name-linux.csv"
  [ "$(wc -l <"$work/$name-linux.csv")" -gt 1 ] || { echo "$name: no records" >&2; exit 1; }
  echo "$name: $(wc -c <"$work/$name-linux.csv") bytes, identical"
}

# compare_forms SITE_BASE: the UTF-8 CSV the same bytes as Linux's, and the
# Excel book (written through the library's wide file calls) the same texts,
# each under a Japanese name in a folder with a space.
compare_forms() {
  local base=$1
  mkdir -p "$work/出力/保存 先"
  PALVENOR_PAGE_FILE="$work/linux.dat" PALVENOR_LOCK_FILE="$work/lock" \
    timeout 60 "$linux_cli" --quiet --areas "$areas" --site-base "$base" --delay-ms 0 \
    --format utf8 --output "$work/utf8-linux.csv"
  for form in utf8 xlsx; do
    PALVENOR_PAGE_FILE="$work/win.dat" PALVENOR_LOCK_FILE="palvenor-test-$$" \
      timeout 60 wine "$windows_cli" --quiet --areas "$areas" --site-base "$base" --delay-ms 0 \
      --format "$form" --output "$work/出力/保存 先/弁理士一覧"
  done
  cmp "$work/出力/保存 先/弁理士一覧.csv" "$work/utf8-linux.csv"
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../common/check_book.py" \
    "$work/出力/保存 先/弁理士一覧.xlsx" "$work/utf8-linux.csv"
  echo "forms: the UTF-8 CSV identical, the Excel book's texts those of Linux's UTF-8 CSV"
}

start_standin "$standin" "$work/site.out" --scale small
compare http "$standin_base"
compare_forms "$standin_base"
stop_standin

"$standin" --make-cert "$work/cert.pem" "$work/key.pem" >/dev/null
start_standin "$standin" "$work/site-tls.out" --scale small --tls "$work/cert.pem" "$work/key.pem"
port=${standin_base##*:}
PALVENOR_CA_FILE="$work/cert.pem" compare https "https://localhost:$port"
