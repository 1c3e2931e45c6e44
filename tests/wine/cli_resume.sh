#!/usr/bin/env bash
# palvenor-cli.exe under Wine killed part-way through a run (SIGKILL: no
# chance to close anything), then `--resume --output FILE`: the journal in
# %LOCALAPPDATA%\Palvenor takes the run on, and the file ends as the bytes
# the Linux command line writes in one uninterrupted run of the same areas.
# The site it goes on against breaks every detail page already in the file
# (but the last, whose journal line the kill may have beaten), so a page
# fetched again would show as a failure.
# Three times: an ASCII name; the default 弁理士一覧.csv in a Japanese folder
# with a space, under the Japanese locale (ANSI code page 932), where a narrow
# path handed to the C++ library would name another file; and the same name
# under folders whose path is past 260 characters, which only the
# extended-length form reaches where the system's long-path policy is off.
# Run with WINEPREFIX set.
#   cli_resume.sh WINDOWS_CLI LINUX_BUILD_DIR
set -euo pipefail
windows_cli=$1
linux_build=$2
. "$(dirname "${BASH_SOURCE[0]}")/opening.sh"
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

work=$(mktemp -d)
cli_pid=""
cleanup() {
  [ -n "$cli_pid" ] && kill -KILL "$cli_pid" 2>/dev/null || true
  stop_standin
  rm -rf "$work"
}
trap cleanup EXIT
out=""
csv_lines() { if [ -f "$out" ]; then wc -l <"$out"; else echo 0; fi; }
enough_written() { [ "$(csv_lines)" -ge 6 ]; }

areas="0,12,27"
journals="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Palvenor"
export PALVENOR_SETTINGS_FILE="$work/kst.ini" PALVENOR_LOCK_FILE="palvenor-resume-$$"
start_standin "$standin" "$work/site.out" --scale small || fail "no stand-in site"
port=${standin_base##*:}

PALVENOR_PAGE_FILE="$work/linux.dat" PALVENOR_LOCK_FILE="$work/lock" timeout 60 "$linux_cli" \
  --quiet --areas "$areas" --site-base "$standin_base" --delay-ms 0 --output "$work/linux.csv" \
  >/dev/null
whole=$(wc -l <"$work/linux.csv")

# kill_and_resume FILE: the run into FILE killed and taken on; FILE must end
# as the Linux run's bytes, with none of its done pages fetched again.
kill_and_resume() {
  out=$1
  local windows_out kept journal page code
  windows_out="Z:${out//\//\\}"
  mkdir -p "$(dirname "$out")"
  if [ -z "${standin_pid:-}" ]; then
    start_standin "$standin" "$work/site.out" --scale small --port "$port" ||
      fail "$out: the site did not come back on its address"
  fi

  # Paced, so that the kill lands with records written and more to come.
  wine "$windows_cli" --quiet --areas "$areas" --site-base "$standin_base" --delay-ms 150 \
    --output "$windows_out" >"$work/first.out" 2>&1 &
  cli_pid=$!
  wait_for 30 enough_written || true
  kill -KILL "$cli_pid" 2>/dev/null || fail "$out: the run ended before it could be killed"
  wait "$cli_pid" 2>/dev/null || true
  cli_pid=""
  kept=$(csv_lines)
  [ "$kept" -ge 6 ] && [ "$kept" -lt "$whole" ] || fail "$out: killed with $kept of $whole lines"
  # The journal writes the path's spaces as %20.
  journal=$(grep -lF -- "${windows_out// /%20}" "$journals"/*.journal) ||
    fail "$out: no journal in $journals"

  mapfile -t done_pages < <(iconv -f CP932 -t UTF-8 "$out" | grep -o '&serial=[0-9]*&' |
    head -n -1)
  local faults=()
  for page in "${done_pages[@]}"; do faults+=(--fault reset "$page"); done
  stop_standin
  start_standin "$standin" "$work/site2.out" --scale small --port "$port" "${faults[@]}" ||
    fail "$out: the site did not come back on its address"

  code=0
  PALVENOR_PAGE_FILE="$work/windows.dat" timeout 120 wine "$windows_cli" --resume \
    --output "$windows_out" --delay-ms 0 >"$work/resume.out" 2>&1 || code=$?
  [ "$code" -eq 0 ] || { cat "$work/resume.out" >&2; fail "$out: --resume ended with $code"; }
  stop_standin
  cmp "$out" "$work/linux.csv" || fail "$out: the continued file differs from a whole run's"
  [ ! -e "$journal" ] || fail "$out: the journal outlived the finished run"
  echo "${out#"$work"/}: killed at $kept of $whole lines; --resume fetched none of the" \
    "${#done_pages[@]} pages done before it and wrote the same $(wc -c <"$work/linux.csv") bytes"
}

# Past 260 characters as Windows counts them: 20 folders of 弁理士 一覧 フォルダー.
long_folders=$(printf '弁理士 一覧 フォルダー/%.0s' $(seq 20))
for name in "out.csv" "取得 結果/弁理士一覧.csv" "${long_folders}弁理士一覧.csv"; do
  kill_and_resume "$work/$name"
done
