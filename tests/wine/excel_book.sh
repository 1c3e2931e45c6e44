#!/usr/bin/env bash
# The Excel book's library as the Windows build links it, under Wine: a book
# written into a folder with a Japanese name and a space, under the default
# Japanese name, with each way the library keeps its temporary files, read
# back on the Linux side. Nothing but the books may be left in the folder: a
# name the library garbled, or a temporary file it left, would show there.
# The check runs under Debian's python3, whose openpyxl scripts/setup
# installs; a python3 earlier on PATH may lack it.
#   excel_book.sh BOOK_WRITER
set -euo pipefail
book_writer=$1
. "$(dirname "${BASH_SOURCE[0]}")/opening.sh"
cells="$root/tests/wine/data/book_cells.tsv"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder="$work/特許 事務所"
mkdir "$folder"
windows_folder="Z:${folder//\//\\}"

# The option of book_writer and the book it writes.
cases=(
  "|弁理士一覧.xlsx"
  "--constant-memory|弁理士一覧 𠮷.xlsx"
)
expected_files=()
for case in "${cases[@]}"; do
  option=${case%%|*}
  name=${case#*|}
  timeout 60 wine "$book_writer" $option "$windows_folder\\$name" <"$cells"
  "$root/tests/wine/excel_book_check.py" "$cells" "$folder/$name"
  echo "${option:-default options}: $name read back"
  expected_files+=("$name")
done
diff <(printf '%s\n' "${expected_files[@]}" | sort) <(ls -A "$folder" | sort)
