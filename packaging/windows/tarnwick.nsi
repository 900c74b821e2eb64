; The per-user installer of Tarnwick: no administrator rights. It installs
; into Programs\Tarnwick in the user's Local Application Data folder
; ($LOCALAPPDATA: C:\Users\<user>\AppData\Local on Vista and later,
; C:\Documents and Settings\<user>\Local Settings\Application Data on XP),
; a folder the user owns, because the program writes MySettings.dat and
; MySettings.bas beside itself. /S installs silently. Defined by scripts/package-windows.sh:
; VERSION, STAGE (the folder to install), LISTS (the folder of the
; uninstall lists), OUTFILE, ICON, SIZE_KB (what the folder takes).
; A 32-bit program, as Tarnwick is: it runs on every Windows since XP.
Unicode true
Target x86-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick"
!define PROGID "Tarnwick.bas"
; The class of Tarnwick's window (settings_window/form1_win32.cc): while
; one is open, the program runs and its files must stay.
!define WINDOW_CLASS "TarnwickForm1"

Name "Tarnwick ${VERSION}"
; The line above the buttons of every page: the program's name, not the
; packaging tool's.
BrandingText "Tarnwick ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tarnwick"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Tarnwick"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Tarnwick ${VERSION} setup"
VIAddVersionKey "LegalCopyright" "MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\tarnwick.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Tarnwick"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Waits until no Tarnwick runs: asks to close it, or, silent, ends with
; status 2 before anything is changed.
!macro WaitForTarnwickClosed
  ${Do}
    FindWindow $0 "${WINDOW_CLASS}"
    ${If} $0 == 0
      ${Break}
    ${EndIf}
    ${If} ${Silent}
      SetErrorLevel 2
      Quit
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Tarnwick is running. Close it (File, Exit No Save, or its close box), then choose Retry." IDRETRY`
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${Loop}
!macroend

Function .onInit
  !insertmacro WaitForTarnwickClosed
FunctionEnd

Function un.onInit
  !insertmacro WaitForTarnwickClosed
FunctionEnd

Section "Tarnwick"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  ; What the Qt version installed beside its program and this one does not
  ; need: its DLLs, plugins and licences.
  Delete "$INSTDIR\Qt6Core.dll"
  Delete "$INSTDIR\Qt6Gui.dll"
  Delete "$INSTDIR\Qt6Widgets.dll"
  Delete "$INSTDIR\libstdc++-6.dll"
  Delete "$INSTDIR\libgcc_s_seh-1.dll"
  Delete "$INSTDIR\libwinpthread-1.dll"
  Delete "$INSTDIR\platforms\qwindows.dll"
  RMDir "$INSTDIR\platforms"
  Delete "$INSTDIR\styles\qwindowsvistastyle.dll"
  RMDir "$INSTDIR\styles"
  RMDir /r "$INSTDIR\licenses"
  ; The files of the package. MySettings.bas and MySettings.dat are not among
  ; them: installing over an earlier version keeps the user's macro.
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\Tarnwick.lnk" "$INSTDIR\tarnwick.exe" "" "$INSTDIR\tarnwick.exe" 0

  ; "Open with" for .bas files, without becoming their default program.
  WriteRegStr HKCU "Software\Classes\${PROGID}" "" "MicroStation BASIC macro"
  WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\tarnwick.exe,0"
  WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\tarnwick.exe" "%1"'
  WriteRegStr HKCU "Software\Classes\.bas\OpenWithProgids" "${PROGID}" ""
  WriteRegStr HKCU "Software\Classes\Applications\tarnwick.exe" "FriendlyAppName" "Tarnwick"
  WriteRegStr HKCU "Software\Classes\Applications\tarnwick.exe\SupportedTypes" ".bas" ""
  WriteRegStr HKCU "Software\Classes\Applications\tarnwick.exe\shell\open\command" "" '"$INSTDIR\tarnwick.exe" "%1"'

  ; The entry in the user's list of installed apps, with the size it takes.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tarnwick"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Tarnwick"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tarnwick.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; Only what was installed: the user's macros (MySettings.bas, any other
  ; file) and the work file MySettings.dat stay, and so does the folder
  ; while they are in it.
  !include "${LISTS}\uninstall-files.nsh"
  !include "${LISTS}\uninstall-folders.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\Tarnwick.lnk"
  DeleteRegValue HKCU "Software\Classes\.bas\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKCU "Software\Classes\.bas\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "Software\Classes\.bas"
  DeleteRegKey HKCU "Software\Classes\${PROGID}"
  DeleteRegKey HKCU "Software\Classes\Applications\tarnwick.exe"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
