#!/usr/bin/env bash
# The download made from the build (packaging/windows/make-packages): the zip
# holds the two programs, the README and the licence in one folder, and the
# SHA-256 sums beside the downloads match their bytes. The
# installer under Wine: a silent install (/S) puts the programs into
# %LOCALAPPDATA%\Programs\Palvenor with a Start-menu shortcut and an
# Uninstall key under HKCU; the installed palvenor-cli.exe takes its area and
# the site from kst.ini in %APPDATA%\Palvenor (not beside itself) and writes
# the bytes the Linux command line writes; the silent uninstaller removes
# every installed file, the shortcut and the key, and leaves the settings.
# Then the installer and the uninstaller as a person goes through them, at 96
# and at 144 dpi, into a Japanese folder with spaces: on every page each
# control's text must fit the control in the control's own font, and no text
# may hold half-width katakana (installer_probe check).
# Run under xvfb-run, with WINEPREFIX set.
#   installer_run.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR INSTALLER_PROBE_EXE
set -euo pipefail
windows_build=$1
linux_build=$2
probe_exe=$3
. "$(dirname "${BASH_SOURCE[0]}")/opening.sh"

# The installer's pages follow the user's language: Japanese here.
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

work=$(mktemp -d)
set_dpi() {
  timeout 30 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
}
cleanup() {
  set_dpi 96 2>/dev/null || true
  stop_standin
  rm -rf "$work"
}
trap cleanup EXIT

# A Windows folder of the prefix, as a Linux path.
folder() { timeout 30 winepath -u "$(timeout 30 wine cmd /c echo "%$1%" | tr -d '\r\n')" | tr -d '\n'; }
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Palvenor'
key_present() { timeout 30 wine reg query "$uninstall_key" >/dev/null 2>&1; }
key_absent() { ! key_present; }
gone() { [ ! -e "$1" ]; }

packages=$("$root/packaging/windows/make-packages" "$windows_build" "$work/dist")
zip=$(sed -n 1p <<<"$packages")
setup=$(sed -n 2p <<<"$packages")
sums=$(sed -n 3p <<<"$packages")
# The published sums name both downloads and match their bytes.
[ "$(awk '{print $2}' "$sums" | paste -sd' ')" = "$(basename "$zip") $(basename "$setup")" ] ||
  fail "the sums name: $(cat "$sums")"
(cd "$(dirname "$sums")" && sha256sum --check --quiet "$(basename "$sums")") ||
  fail "the sums do not match the downloads"
name=$(basename "$zip" -windows-x64.zip)
contents=$(cd "$work" && cmake -E tar tf "$zip" | sort | paste -sd' ')
expected="$name/ $name/LICENSE.txt $name/README.txt $name/palvenor-cli.exe $name/palvenor.exe"
[ "$contents" = "$expected" ] || fail "the zip holds: $contents"
echo "zip: $contents"

local_app_data=$(folder LOCALAPPDATA)
app_data=$(folder APPDATA)
[ -n "$local_app_data" ] && [ -n "$app_data" ] || fail "no user folders in the prefix"
install_dir="$local_app_data/Programs/Palvenor"
shortcut="$app_data/Microsoft/Windows/Start Menu/Programs/Palvenor.lnk"
settings_dir="$app_data/Palvenor"
# The uninstaller copies itself away and returns at once; wait for its work.
uninstall() {
  timeout 60 wine "$install_dir/uninstall.exe" /S || fail "the uninstaller failed to start"
  wait_for 60 gone "$install_dir" || fail "left behind: $(ls "$install_dir")"
}
# What a failed earlier run left.
if [ -e "$install_dir/uninstall.exe" ]; then
  uninstall
fi

timeout 120 wine "$setup" /S || fail "the installer failed"
for file in palvenor.exe palvenor-cli.exe README.txt LICENSE.txt palvenor.installed uninstall.exe; do
  [ -f "$install_dir/$file" ] || fail "not installed: $file"
done
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
key_present || fail "no Uninstall key"
timeout 30 wine reg query "$uninstall_key" /v DisplayVersion | grep -q 'DisplayVersion' ||
  fail "no version in the Uninstall key"
echo "installed: $(ls "$install_dir" | paste -sd' ')"

# The installed copy reads kst.ini from the user's folder: area 0 ticked.
start_standin "$standin" "$work/site.out" --scale small || fail "no stand-in site"
mkdir -p "$settings_dir"
printf '[Config]\r\nArea=1\r\nSiteBase=%s\r\n' "$standin_base" >"$settings_dir/kst.ini"
(cd "$work" && PALVENOR_LOCK_FILE="palvenor-installer-test-$$" \
  timeout 60 wine "$install_dir/palvenor-cli.exe" --quiet --delay-ms 0 --output 'Z:'"${work//\//\\}"'\win.csv')
PALVENOR_PAGE_FILE="$work/linux.dat" PALVENOR_LOCK_FILE="$work/lock" \
  PALVENOR_SETTINGS_FILE="$work/linux.ini" timeout 60 "$linux_cli" --quiet --areas 0 \
  --site-base "$standin_base" --delay-ms 0 --output "$work/linux.csv"
cmp "$work/win.csv" "$work/linux.csv" || fail "the installed command line's CSV differs"
[ ! -e "$install_dir/kst.ini" ] && [ ! -e "$install_dir/tmp.dat" ] ||
  fail "the installed copy kept files beside itself"
echo "installed palvenor-cli.exe: $(wc -c <"$work/win.csv") bytes, the same as the Linux command line's"

uninstall
wait_for 30 gone "$shortcut" || fail "the shortcut is still there"
wait_for 30 key_absent || fail "the Uninstall key is still there"
[ -f "$settings_dir/kst.ini" ] || fail "uninstalling took the user's settings"
rm -rf "$settings_dir"
echo "uninstalled: the folder, the shortcut and the key are gone; the settings stay"

# --- The pages, as a person goes through them. The texts a step waits for
# and the buttons it presses are those of packaging/windows/palvenor.nsi.
setup_caption='Palvenor セットアップ'
uninstall_caption='Palvenor アンインストール'
shows() { probe texts "$1" | grep -qxF -- "$2"; }
closed() { ! probe texts "$1"; }
# on_page CAPTION TEXT NAME DPI: waits for the page showing TEXT, then checks it.
on_page() {
  local report
  wait_for 20 shows "$1" "$2" || fail "no page $3 at $4 dpi: $(probe texts "$1" | paste -sd'|')"
  report=$(probe check "$1") || {
    echo "$report" >&2
    fail "page $3 at $4 dpi: a text does not fit its control or is half-width"
  }
  local measured
  measured=$(grep -c ' need [1-9]' <<<"$report") || fail "page $3 at $4 dpi: no text measured"
  echo "page $3 at $4 dpi: $measured texts fit"
}
press() { probe press "$1" "$2" || fail "no button $2"; }

walk_pages() {
  local dpi=$1 dir=$2
  set_dpi "$dpi"
  timeout 180 wine "$setup" >/dev/null 2>&1 &
  local setup_pid=$!
  on_page "$setup_caption" 'Palvenor セットアップへようこそ' welcome "$dpi"
  press "$setup_caption" '次へ(&N) >'
  on_page "$setup_caption" '使用許諾契約' licence "$dpi"
  press "$setup_caption" '同意する(&A)'
  on_page "$setup_caption" 'インストール先の選択' folder "$dpi"
  probe type "$setup_caption" "$(timeout 30 winepath -w "$dir")" || fail "the folder could not be typed"
  press "$setup_caption" 'インストール(&I)'
  on_page "$setup_caption" 'インストールの完了' progress "$dpi"
  press "$setup_caption" '次へ(&N) >'
  on_page "$setup_caption" 'Palvenor セットアップの完了' finish "$dpi"
  press "$setup_caption" 'Palvenor を実行(&R)'
  press "$setup_caption" '完了(&F)'
  wait_for 20 closed "$setup_caption" || fail "the installer did not close at $dpi dpi"
  wait "$setup_pid" || fail "the installer failed at $dpi dpi"
  [ -f "$dir/palvenor.exe" ] && [ -f "$dir/uninstall.exe" ] || fail "not installed into $dir"

  timeout 60 wine "$dir/uninstall.exe" || fail "the uninstaller failed to start"
  on_page "$uninstall_caption" 'Palvenor のアンインストール' confirm "$dpi"
  press "$uninstall_caption" 'アンインストール(&U)'
  on_page "$uninstall_caption" 'アンインストールの完了' removal "$dpi"
  press "$uninstall_caption" '閉じる(&C)'
  wait_for 20 closed "$uninstall_caption" || fail "the uninstaller did not close at $dpi dpi"
  wait_for 30 gone "$dir" || fail "left behind in $dir: $(ls "$dir")"
  wait_for 30 key_absent || fail "the Uninstall key is still there at $dpi dpi"
  rmdir "$(dirname "$dir")"
}

for dpi in 96 144; do
  walk_pages "$dpi" "$local_app_data/Programs/弁理士 名簿ツール (テスト用)/Palvenor $dpi"
done
echo "pages: welcome, licence, folder, progress, finish, confirm, removal at 96 and 144 dpi"
