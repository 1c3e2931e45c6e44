; The window's stock buttons are 50 dialog units wide: too narrow in Japanese
; for インストール(&I) on the installer's button that goes on and for
; アンインストール(&U) on the uninstaller's. That button (1) grows to the left
; by the given tenths of its width, and Back (3) moves with it; Cancel (2)
; stays, and so do the gaps between them. Everything is taken from the
; buttons as laid out, in the window's pixels, so it follows the dialog font
; and the screen's scale.

; PALVENOR_CONTROL_RECT HWND: its left, top, right, bottom in $R0..$R3, in
; the coordinates of the window's client area.
!macro PALVENOR_CONTROL_RECT HWND
  System::Call "*(i 0, i 0, i 0, i 0) p .R9"
  System::Call "user32::GetWindowRect(p ${HWND}, p R9)"
  System::Call "user32::MapWindowPoints(p 0, p $HWNDPARENT, p R9, i 2)"
  System::Call "*$R9(i .R0, i .R1, i .R2, i .R3)"
  System::Free $R9
!macroend

; SWP_NOZORDER | SWP_NOACTIVATE, and with SWP_NOSIZE
!define PALVENOR_SWP_PLACE 0x14
!define PALVENOR_SWP_MOVE 0x15

!macro PALVENOR_WIDEN_BUTTONS UN TENTHS
Function ${UN}WidenButtons
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R9
  ; The button that goes on: its new left edge in $3, its new width in $4.
  GetDlgItem $0 $HWNDPARENT 2
  !insertmacro PALVENOR_CONTROL_RECT $0
  StrCpy $3 $R0
  GetDlgItem $0 $HWNDPARENT 1
  !insertmacro PALVENOR_CONTROL_RECT $0
  IntOp $1 $3 - $R2
  IntOp $4 $R2 - $R0
  IntOp $4 $4 * ${TENTHS}
  IntOp $4 $4 / 10
  IntOp $3 $3 - $1
  IntOp $3 $3 - $4
  StrCpy $2 $R0
  IntOp $R3 $R3 - $R1
  System::Call "user32::SetWindowPos(p r0, p 0, i r3, i R1, i r4, i R3, i ${PALVENOR_SWP_PLACE})"
  ; Back keeps its width and its gap ($1) to the button that goes on; at
  ; 150 % the stock layout rounds that gap to one pixel of overlap, which
  ; becomes none.
  GetDlgItem $0 $HWNDPARENT 3
  !insertmacro PALVENOR_CONTROL_RECT $0
  IntOp $1 $2 - $R2
  IntCmp $1 0 +2 +1 +2
  StrCpy $1 0
  IntOp $4 $R2 - $R0
  IntOp $3 $3 - $1
  IntOp $3 $3 - $4
  System::Call "user32::SetWindowPos(p r0, p 0, i r3, i R1, i 0, i 0, i ${PALVENOR_SWP_MOVE})"
  Pop $R9
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend

!insertmacro PALVENOR_WIDEN_BUTTONS "" 15
!insertmacro PALVENOR_WIDEN_BUTTONS "un." 17
