#!/usr/bin/env bash
# Unpacks Debian's source of a package (apt-get source: the release tarball
# with Debian's patches) into a folder; bookworm's source index comes from
# scripts/setup --windows. What apt-get says is shown only when it fails.
#   debian_source.sh PACKAGE FOLDER
set -euo pipefail
package=$1
folder=$2
mkdir -p "$(dirname "$folder")"
work=$(mktemp -d "$(dirname "$folder")/.fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! (cd "$work" && apt-get source -qq "$package" >apt.log 2>&1); then
  cat "$work/apt.log" >&2
  exit 1
fi
unpacked=("$work/$package"-*/)
rm -rf "$folder"
mv "${unpacked[0]}" "$folder"
echo "$package: $(basename "${unpacked[0]}") from Debian's source"
