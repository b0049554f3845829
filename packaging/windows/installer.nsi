; The Windows installer, made by scripts/package-windows.sh with makensis, which defines:
;   PRODUCT_INFO  the Windows build's varnok-puzzle.nsh: the product's name, publisher,
;                 copyright and version, the values the .scr's version information has
;   FILES     a folder holding varnok-puzzle.scr, README.txt and LICENSE.txt
;   ICON      the program's icon (.ico), OUTFILE the installer to write
;
; The installer is a 64-bit program, like the screen saver: it sees the real System32
; folder, where Windows lists the screen savers, and the 64-bit registry, with no file
; system or registry redirection to undo. The .scr goes to System32; the uninstaller, the
; README and the licence to "Program Files\Varnok Puzzle". Silent: setup.exe /S, and
; /CURRENT to make it the current screen saver as well (the finish page's check box).
; Making it the current one records what the desktop had before, and the uninstaller
; puts that back; the uninstaller speaks the language the installer spoke.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!include "${PRODUCT_INFO}"
!define SCR_NAME "varnok-puzzle.scr"
!define SCR_PATH "$WINDIR\System32\${SCR_NAME}"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define DESKTOP_KEY "Control Panel\Desktop"
; The program's settings and top scores (HKCU), and under them the user's desktop values
; from before the saver was made the current one.
!define SETTINGS_KEY "Software\${PRODUCT}"
!define RECORD_KEY "${SETTINGS_KEY}\Installer"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${COPYRIGHT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${FILES}\LICENSE.txt"
!insertmacro MUI_PAGE_INSTFILES
; The finish page's check box offers to make the saver the current one.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(MakeCurrentText)"
!define MUI_FINISHPAGE_RUN_FUNCTION MakeCurrent
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first is the default; NSIS picks the one of the user's language.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Czech"

LangString MakeCurrentText ${LANG_ENGLISH} "Make ${PRODUCT} the current screen saver"
LangString MakeCurrentText ${LANG_CZECH} "Nastavit ${PRODUCT} jako spořič obrazovky"

Var MakeCurrentAsked

Function .onInit
  ; /CURRENT on the command line: a silent install makes the saver the current one too.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/CURRENT" $1
  ${IfNot} ${Errors}
    StrCpy $MakeCurrentAsked 1
  ${EndIf}
FunctionEnd

; Keeps the desktop's SCRNSAVE.EXE and ScreenSaveActive as they are now under RECORD_KEY,
; a value that is missing stays missing there. Only once: installed again over itself,
; the saver is already the current one, and the first install's record is the one to keep.
Function RecordDesktop
  ClearErrors
  ReadRegDWORD $0 HKCU "${RECORD_KEY}" "Recorded"
  ${IfNot} ${Errors}
    Return
  ${EndIf}
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${IfNot} ${Errors}
  ${AndIf} $0 != "${SCR_PATH}"
    WriteRegStr HKCU "${RECORD_KEY}" "SCRNSAVE.EXE" $0
  ${EndIf}
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
  ${IfNot} ${Errors}
    WriteRegStr HKCU "${RECORD_KEY}" "ScreenSaveActive" $0
  ${EndIf}
  WriteRegDWORD HKCU "${RECORD_KEY}" "Recorded" 1
FunctionEnd

; The current screen saver is the user's SCRNSAVE.EXE; the call tells running programs
; that the saver is switched on (and stores ScreenSaveActive as well).
Function MakeCurrent
  Call RecordDesktop
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "${SCR_PATH}"
  WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
  ; SPI_SETSCREENSAVEACTIVE, on; SPIF_UPDATEINIFILE | SPIF_SENDCHANGE
  System::Call "user32::SystemParametersInfoW(i 17, i 1, p 0, i 3)"
FunctionEnd

Section "Install"
  SetOutPath "$WINDIR\System32"
  File "${FILES}\${SCR_NAME}"
  SetOutPath "$INSTDIR"
  File "${FILES}\README.txt"
  File "${FILES}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "${SCR_PATH}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallerLanguage" $LANGUAGE
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  ${GetSize} "$WINDIR\System32" "/M=${SCR_NAME} /S=0K /G=0" $3 $1 $2
  IntOp $0 $0 + $3
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

  ${If} ${Silent}
  ${AndIf} $MakeCurrentAsked == 1
    Call MakeCurrent
  ${EndIf}
  Call KeepLanguage
SectionEnd

; Installed in Czech: the program speaks Czech too ("Language" 1), unless the user has
; chosen a language already.
Function KeepLanguage
  ${If} $LANGUAGE != ${LANG_CZECH}
    Return
  ${EndIf}
  ; A missing value reads as an error and nothing; a string is read all the same, and
  ; stays as it is.
  ClearErrors
  ReadRegDWORD $0 HKCU "${SETTINGS_KEY}" "Language"
  ${If} ${Errors}
  ${AndIf} $0 == ""
    WriteRegDWORD HKCU "${SETTINGS_KEY}" "Language" 1
  ${EndIf}
FunctionEnd

; The uninstaller in the language of the install, whatever the user's language is now.
Function un.onInit
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallerLanguage"
  ${If} $0 != ""
    StrCpy $LANGUAGE $0
  ${EndIf}
FunctionEnd

; Our saver is leaving while it is the current one: the desktop gets back what it had
; before the install made it current, if that was recorded; otherwise (chosen by hand)
; it just stops being the current one. ScreenSaveActive goes back only while it still
; has the 1 the install gave it.
Function un.PutBackDesktop
  ClearErrors
  ReadRegDWORD $0 HKCU "${RECORD_KEY}" "Recorded"
  ${If} ${Errors}
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    Return
  ${EndIf}
  ClearErrors
  ReadRegStr $0 HKCU "${RECORD_KEY}" "SCRNSAVE.EXE"
  ${If} ${Errors}
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${Else}
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $0
  ${EndIf}
  ReadRegStr $1 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
  ${If} $1 != "1"
    Return
  ${EndIf}
  ClearErrors
  ReadRegStr $0 HKCU "${RECORD_KEY}" "ScreenSaveActive"
  ${If} ${Errors}
    DeleteRegValue HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
  ${Else}
    ; Running programs hear of it (SPI_SETSCREENSAVEACTIVE, SPIF_UPDATEINIFILE |
    ; SPIF_SENDCHANGE); the value is then written back as it was.
    ${If} $0 == "0"
      System::Call "user32::SystemParametersInfoW(i 17, i 0, p 0, i 3)"
    ${EndIf}
    WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" $0
  ${EndIf}
FunctionEnd

; Removes what the installer put there and nothing else: the user's settings and top
; scores under HKCU\Software\Varnok Puzzle stay. That key goes only when the record of
; the desktop was all it held.
Section "Uninstall"
  ; The desktop is put back only while the screen saver is still the current one: a
  ; saver the user chose since stays, with its ScreenSaveActive. SCRNSAVE.EXE may hold
  ; the short (8.3) form of the path, so both sides are compared in the short form, while
  ; the file is still there.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  GetFullPathName /SHORT $1 $0
  GetFullPathName /SHORT $2 "${SCR_PATH}"
  ${If} $0 == "${SCR_PATH}"
    Call un.PutBackDesktop
  ${ElseIf} $1 != ""
  ${AndIf} $1 == $2
    Call un.PutBackDesktop
  ${EndIf}
  DeleteRegKey HKCU "${RECORD_KEY}"
  ; Only without values and subkeys (NSIS 3.06 and later look at both).
  DeleteRegKey /ifempty HKCU "${SETTINGS_KEY}"

  Delete "${SCR_PATH}"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
