#!/usr/bin/env bash
# The bash completion of palvenor-cli, asked as bash asks it: each case gives
# the words typed so far and the answers expected (or, after '!', ones that
# must not be offered).
#   completion.sh COMPLETION_FILE PALVENOR_CLI
set -uo pipefail
completion=$1 cli=$2
# Without bash-completion loaded, compopt is still a builtin; the script must
# not depend on that package's helpers.
# shellcheck disable=SC1090
. "$completion"
failures=0

# complete_words WORD... : what the completion offers for the last word.
complete_words() {
  COMP_WORDS=("$cli" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _palvenor_cli
  printf '%s\n' "${COMPREPLY[@]}"
}

# check "WORDS" EXPECTED... ; "!X" means X must not be offered.
check() {
  local words=$1 offered want
  shift
  read -r -a typed <<<"$words"
  [[ $words == *" " ]] && typed+=("")
  offered=$(complete_words "${typed[@]}")
  for want in "$@"; do
    if [[ $want == !* ]]; then
      grep -qxF -- "${want#!}" <<<"$offered" || continue
    else
      grep -qxF -- "$want" <<<"$offered" && continue
    fi
    echo "FAIL: '$words' -> '$want' (offered: $(tr '\n' ' ' <<<"$offered"))" >&2
    failures=$((failures + 1))
  done
}

# Every option of --help is offered after a dash.
for option in $("$cli" --help | grep -oE '^ +(-[a-z], )?--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+'); do
  check "-" "$option"
done
check "--ar" --areas "!--output"
check "--areas " 0 52 北海道 海外 all
check "--areas 東京" 東京都23区 東京都23区以外 "!北海道"
check "--areas 0,1" 0,1 0,10 0,19 "!1" "!0,2"
check "--areas 3,東" 3,東京都23区 3,東京都23区以外
check "--areas 0,a" "!0,all"
check "--areas = 沖" 沖縄県
check "--delay-ms " "!0" "!--quiet"
check "--format " sjis utf8 xlsx "!--quiet"
check "--format u" utf8 "!sjis" "!xlsx"
check "--format = x" xlsx "!utf8"
check "--site-base h" "!--help"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/list.csv"
check "--output $scratch/li" "$scratch/list.csv"
check "--update $scratch/li" "$scratch/list.csv"
check "--no-ch" --no-changes

[ "$failures" = 0 ]
