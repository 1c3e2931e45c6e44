#!/usr/bin/env bash
# Installs the build into a scratch tree and checks what a desktop and the
# Debian tools read there: the menu entry validates without even a hint, the
# metainfo validates and names the menu's categories, every screenshot of the Linux window in docs/ is in the
# metainfo, the icons have their sizes, every option a program's --help
# names is in its manual pages (English and Japanese), the pages render
# without warnings, and --version tells the project's version.
#   installed_files.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
usr="$root/usr"
share="$usr/share"

# A hint counts: an entry in two main categories shows twice in some menus.
desktop=$(desktop-file-validate "$share/applications/palvenor.desktop" 2>&1) && [ -z "$desktop" ] || {
  echo "$desktop" >&2
  fail "desktop entry"
}
metainfo=$(echo "$share"/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo" >/dev/null || {
  appstreamcli validate --no-net "$metainfo" >&2
  fail "metainfo"
}
# The software centre files the program where the menu does.
menu_categories=$(sed -n 's/^Categories=//p' "$share/applications/palvenor.desktop" | tr ';' '\n' |
  sed '/^$/d' | sort)
metainfo_categories=$(grep -o '<category>[^<]*' "$metainfo" | sed 's/<category>//' | sort)
[ "$menu_categories" = "$metainfo_categories" ] ||
  fail "categories: menu $(echo $menu_categories), metainfo $(echo $metainfo_categories)"
# Every picture of the window in docs/; those of the Windows window belong to
# the Windows download.
for shot in "$source"/docs/*.png; do
  name=$(basename "$shot")
  [[ $name == *windows* ]] && continue
  grep -q "/$name</image>" "$metainfo" || fail "metainfo lacks $name"
done

for size in 16 22 24 32 48 64 128 256; do
  png="$share/icons/hicolor/${size}x$size/apps/palvenor.png"
  [ "$(file -b "$png" | grep -oE '[0-9]+ x [0-9]+')" = "$size x $size" ] || fail "icon $png"
done
[ -f "$share/icons/hicolor/scalable/apps/palvenor.svg" ] || fail "scalable icon"
font_link="$root/etc/fonts/conf.d/65-palvenor-window-font.conf"
[ -L "$font_link" ] && [ -f "$root$(readlink "$font_link")" ] || fail "font alias link"
[ -f "$share/doc/palvenor/copyright" ] && zcat "$share/doc/palvenor/changelog.gz" |
  grep -q "^palvenor ($version)" || fail "copyright or changelog"

# Every long option the help text names.
options_of() {
  "$1" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u
}
for program in palvenor palvenor-cli palvenor-standin; do
  binary="$usr/bin/$program"
  [ "$("$binary" --version)" = "$program $version" ] || fail "$program --version"
  for page in "$share/man/man1/$program.1.gz" "$share/man/ja/man1/$program.1.gz"; do
    text=$(zcat "$page" | sed 's/\\-/-/g')
    for option in $(options_of "$binary"); do
      grep -qe "$option\b" <<<"$text" || fail "$page lacks $option"
    done
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
  done
done

[ "$failures" = 0 ]
