; The per-user installer of Tarnwick: no administrator rights. It installs
; into %LOCALAPPDATA%\Programs\Tarnwick, a folder the user owns, because the
; program writes MySettings.dat and MySettings.bas beside itself. /S installs
; silently. Defined by scripts/package-windows.sh: VERSION, STAGE (the folder
; to install), LISTS (the folder of the uninstall lists), OUTFILE, ICON.
; 64-bit, as the program: it also runs where Wine has no 32-bit part.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick"
!define PROGID "Tarnwick.bas"

Name "Tarnwick ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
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

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Tarnwick"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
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

  ; The entry in the user's list of installed apps.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tarnwick"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Tarnwick"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tarnwick.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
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
