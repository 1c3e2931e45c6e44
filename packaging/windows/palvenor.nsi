; The Windows installer: per user, without administrator rights, into
; %LOCALAPPDATA%\Programs\Palvenor, with a Start-menu shortcut and an
; uninstaller registered under HKCU. Built by scripts/package-windows:
;   makensis -INPUTCHARSET UTF8 -DVERSION=x.y.z -DSTAGE=folder -DOUTFILE=file palvenor.nsi
; STAGE holds palvenor.exe, palvenor-cli.exe, README.txt, LICENSE.txt,
; palvenor.ico and the pictures welcome.bmp and header.bmp drawn from the
; icon (packaging/windows/draw-pictures).

Unicode true
; Debian's Wine runs no 32-bit installer, and the programs are x64 anyway.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"

!define PRODUCT "Palvenor"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Palvenor"
; Tells the programs that they are installed: their settings then live in
; the user's folders, never beside them (see src/core/config/paths.h).
!define INSTALLED_MARKER "palvenor.installed"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
ShowInstDetails show
ShowUninstDetails show
; The line above the buttons names what is installed, not the tool that
; made the installer.
BrandingText "${PRODUCT} ${VERSION}"
; Drawn at the screen's own scale, not enlarged as a blurred picture.
ManifestDPIAware true

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1041 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "FileDescription" "${PRODUCT} セットアップ"
VIAddVersionKey /LANG=1041 "LegalCopyright" "MIT License"

!define MUI_ICON "${STAGE}/palvenor.ico"
!define MUI_UNICON "${STAGE}/palvenor.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${STAGE}/welcome.bmp"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${STAGE}/header.bmp"
!define MUI_FINISHPAGE_RUN "$INSTDIR\palvenor.exe"
; The progress pages stay until the user goes on, with what was done listed.
!define MUI_FINISHPAGE_NOAUTOCLOSE
!define MUI_UNFINISHPAGE_NOAUTOCLOSE
!define MUI_CUSTOMFUNCTION_GUIINIT WidenButtons
!define MUI_CUSTOMFUNCTION_UNGUIINIT un.WidenButtons

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The pages follow the user's language: Japanese, else English.
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "English"

; Japanese texts of our own where the language file's do not fit their
; controls or use half-width katakana. Every page was measured under Wine at
; 96 and 144 dpi (tests/wine/installer_run.sh).
LangString ^UninstallBtn ${LANG_JAPANESE} "アンインストール(&U)"
LangString ^UninstallingText ${LANG_JAPANESE} "$(^NameDA) を次のフォルダーからアンインストールします。 $_CLICK"
LangString ^UninstallingSubText ${LANG_JAPANESE} "フォルダー:"

!include "widen_buttons.nsh"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Palvenor"
  SetOutPath "$INSTDIR"
  File "${STAGE}/palvenor.exe"
  File "${STAGE}/palvenor-cli.exe"
  File "${STAGE}/README.txt"
  File "${STAGE}/LICENSE.txt"
  FileOpen $0 "$INSTDIR\${INSTALLED_MARKER}" w
  FileWrite $0 "Installed by the Palvenor setup; settings live in %APPDATA%\Palvenor.$\r$\n"
  FileClose $0
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\palvenor.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\palvenor.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The user's settings in %APPDATA%\Palvenor stay: a later install finds them.
Section "Uninstall"
  Delete "$INSTDIR\palvenor.exe"
  Delete "$INSTDIR\palvenor-cli.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\${INSTALLED_MARKER}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
