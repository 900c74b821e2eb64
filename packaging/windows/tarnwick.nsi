; The installer of Tarnwick, for the user who runs it or for every user of
; the computer, chosen on its first page or by /CurrentUser or /AllUsers.
; For the user alone it asks for no administrator rights and installs into
; Programs\Tarnwick in the user's Local Application Data folder
; ($LOCALAPPDATA: C:\Users\<user>\AppData\Local on Vista and later,
; C:\Documents and Settings\<user>\Local Settings\Application Data on XP).
; For all users it installs into $PROGRAMFILES\Tarnwick, with the Start-menu
; entry, the "Open with" entry and the uninstall entry where the system keeps
; the machine's; only an administrator may, and on Vista and later this
; installer starts itself again through the system's elevation prompt.
; /S installs silently: the install that is there (or the user's), unless a
; switch names the other. Defined by scripts/package-windows.sh:
; VERSION, STAGE (the folder to install), LISTS (the folder of the
; uninstall lists), OUTFILE, ICON, SIZE_KB (what the folder takes).
; A 32-bit program, as Tarnwick is: it runs on every Windows since XP.
Unicode true
Target x86-unicode
SetCompressor /SOLID lzma
; Elevated only when it installs for all users, by starting itself again.
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "nsDialogs.nsh"
!include "WinVer.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick"
!define PROGID "Tarnwick.bas"
; The class of Tarnwick's window (settings_window/form1_win32.cc): while
; one is open, the program runs and its files must stay.
!define WINDOW_CLASS "TarnwickForm1"
; The statuses of a run that changes nothing (besides NSIS's own: 1, cancelled).
!define STATUS_RUNNING 2        ; Tarnwick runs from the folder, or its window is open
!define STATUS_OTHER_INSTALL 3  ; the install of the other kind is there
!define STATUS_NOT_ADMIN 4      ; for all users, without an administrator's rights
; Given by this installer to the copy of itself that it starts elevated, so
; that the copy refuses rather than starts yet another.
!define ELEVATED_SWITCH "/Elevated"

Name "Tarnwick ${VERSION}"
; The line above the buttons of every page: the program's name, not the
; packaging tool's.
BrandingText "Tarnwick ${VERSION}"
OutFile "${OUTFILE}"
; No InstallDir: the folder follows the kind of install, unless /D= names one.
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Tarnwick"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Tarnwick ${VERSION} setup"
VIAddVersionKey "LegalCopyright" "MIT licence"

Var AllUsers       ; 1: the install for all users, 0: for the user alone
Var ModeGiven      ; 1: a switch chose it, and the first page is not shown
Var FolderGiven    ; 1: /D= named the folder
Var AllUsersButton

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\tarnwick.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Tarnwick"
Page custom ModePageShow ModePageLeave " "  ; titled like the Modern UI's pages
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishPageShow
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Waits until no Tarnwick runs: asks to close it, or, silent, ends with
; STATUS_RUNNING by STOP (Quit, or Abort in a section) before anything is
; changed. A window of this session is found by its class; a copy that
; another user (or session) runs from the folder, by its program file, which
; Windows lets nobody open for writing while it runs.
!macro WaitForTarnwickClosed STOP
  ${Do}
    FindWindow $0 "${WINDOW_CLASS}"
    ${If} $0 != 0
      StrCpy $1 "Tarnwick is running. Close it (File, Exit No Save, or its close box), then choose Retry."
    ${Else}
      ; GENERIC_WRITE, no sharing, OPEN_EXISTING: opens and changes nothing.
      System::Call 'kernel32::CreateFileW(w "$INSTDIR\tarnwick.exe", i 0x40000000, i 0, p 0, i 3, i 0, p 0) i .r2 ?e'
      Pop $3
      ${If} $2 != -1
        System::Call 'kernel32::CloseHandle(i r2)'
        ${Break}
      ${ElseIf} $3 != 32  ; ERROR_SHARING_VIOLATION: it runs
        ${Break}
      ${EndIf}
      StrCpy $1 "Tarnwick is running from $INSTDIR for another user of this computer. Ask them to close it, then choose Retry."
    ${EndIf}
    ${If} ${Silent}
      SetErrorLevel ${STATUS_RUNNING}
      ${STOP}
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$1" IDRETRY`
      SetErrorLevel ${STATUS_RUNNING}
      ${STOP}
    ${EndIf}
  ${Loop}
!macroend

; Returns when this process may write for all users. Otherwise: on Vista and
; later it runs this program again through the system's elevation prompt and
; ends with that run's status; on XP, which has no such prompt, and when the
; elevated run is no administrator's either, it says so and sets $R0 to
; STATUS_NOT_ADMIN. The elevated copy gets the same switches, and /AllUsers;
; FOLDER is how its folder is passed on (the system takes /D= and _?= out of
; the parameters that a program reads).
!macro NeedAdministrator UN FOLDER
Function ${UN}NeedAdministrator
  StrCpy $R0 ""
  UserInfo::GetAccountType
  Pop $R1
  ${If} $R1 == "Admin"
    Return
  ${EndIf}
  ${${UN}GetParameters} $R9
  ClearErrors
  ${${UN}GetOptions} $R9 "${ELEVATED_SWITCH}" $R1
  ${If} ${Errors}
  ${AndIf} ${AtLeastWinVista}
    ; SHELLEXECUTEINFOW (60 bytes in a 32-bit program), SEE_MASK_NOCLOSEPROCESS,
    ; SW_SHOWNORMAL. /D= and _?= stay last, as they must.
    StrCpy $R8 $EXEPATH
    StrCpy $R9 "${ELEVATED_SWITCH} /AllUsers $R9${FOLDER}"
    System::Call '*(i 60, i 0x40, p $HWNDPARENT, w "runas", w R8, w R9, p 0, i 1, p 0, p 0, p 0, p 0, i 0, p 0, p 0) p .R7'
    System::Call 'shell32::ShellExecuteExW(p R7) i .R6'
    ${If} $R6 != 0
      System::Call '*$R7(i, i, p, p, p, p, p, i, p, p, p, p, i, p, p .R5)'
      System::Free $R7
      HideWindow
      System::Call 'kernel32::WaitForSingleObject(p R5, i -1)'
      System::Call 'kernel32::GetExitCodeProcess(p R5, *i .R4)'
      System::Call 'kernel32::CloseHandle(p R5)'
      SetErrorLevel $R4
      Quit
    ${EndIf}
    System::Free $R7
    ; The prompt was refused, or the system cannot show one.
  ${EndIf}
  MessageBox MB_OK|MB_ICONSTOP "Only an administrator may install or remove Tarnwick for all users of this computer. Ask one to, or install it for yourself alone." /SD IDOK
  StrCpy $R0 ${STATUS_NOT_ADMIN}
FunctionEnd
!macroend
Var PassFolder  ; " /D=<folder>" when the folder was given
!insertmacro NeedAdministrator "" "$PassFolder"
!insertmacro NeedAdministrator "un." " _?=$INSTDIR"

; Takes up the kind of install that $AllUsers names: the folders and the
; registry root (SHCTX) of the user or of the machine, and the folder to
; install into, unless /D= gave one: where that kind is installed, else its
; default. One user has one install: beside the other kind, this one is
; refused with a message. $R0: empty, or the status that refuses.
Function EnterMode
  StrCpy $R0 ""
  ${If} $AllUsers == 1
    ReadRegStr $R1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R1 != ""
      MessageBox MB_OK|MB_ICONSTOP "Tarnwick is installed for you alone, in $R1. To install it for all users, first uninstall that copy (in the list of installed programs)." /SD IDOK
      StrCpy $R0 ${STATUS_OTHER_INSTALL}
      Return
    ${EndIf}
    Call NeedAdministrator
    ${If} $R0 != ""
      Return
    ${EndIf}
    SetShellVarContext all
    StrCpy $R1 "$PROGRAMFILES\Tarnwick"
  ${Else}
    ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R1 != ""
      MessageBox MB_OK|MB_ICONSTOP "Tarnwick is installed for all users of this computer, in $R1: start it from the Start menu. To install a copy for yourself alone, an administrator must first uninstall that one." /SD IDOK
      StrCpy $R0 ${STATUS_OTHER_INSTALL}
      Return
    ${EndIf}
    SetShellVarContext current
    StrCpy $R1 "$LOCALAPPDATA\Programs\Tarnwick"
  ${EndIf}
  ${If} $FolderGiven != 1
    ReadRegStr $R2 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R2 != ""
      StrCpy $R1 $R2
    ${EndIf}
    StrCpy $INSTDIR $R1
  ${EndIf}
FunctionEnd

Function .onInit
  ${If} $INSTDIR != ""  ; only /D= sets it before this
    StrCpy $FolderGiven 1
    StrCpy $PassFolder " /D=$INSTDIR"
  ${EndIf}
  ; The kind of install: a switch's, else the one for all users where it is
  ; there, else the user's own.
  StrCpy $AllUsers 0
  ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R1 != ""
    StrCpy $AllUsers 1
  ${EndIf}
  ${GetParameters} $R9
  ${ForEach} $R2 0 2 + 1
    ${Select} $R2
      ${Case} 0
        StrCpy $R3 "/CurrentUser"
        StrCpy $R4 0
      ${Case} 1
        StrCpy $R3 "/AllUsers"
        StrCpy $R4 1
      ${CaseElse}
        StrCpy $R3 "${ELEVATED_SWITCH}"
        StrCpy $R4 1
    ${EndSelect}
    ClearErrors
    ${GetOptions} $R9 $R3 $R1
    ${IfNot} ${Errors}
      StrCpy $AllUsers $R4
      StrCpy $ModeGiven 1
    ${EndIf}
  ${Next}
  ${If} $ModeGiven == 1
  ${OrIf} ${Silent}
    Call EnterMode
    ${If} $R0 != ""
      SetErrorLevel $R0
      Quit
    ${EndIf}
  ${EndIf}
  !insertmacro WaitForTarnwickClosed Quit
FunctionEnd

Function ModePageShow
  ${If} $ModeGiven == 1
    Abort  ; chosen already
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Choose Users" "Install Tarnwick for yourself alone, or for everyone who uses this computer."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 0 100% 24u "Just for &me (no administrator rights needed)"
  Pop $1
  ${NSD_CreateRadioButton} 0 30u 100% 24u "For &all users of this computer (an administrator only)"
  Pop $AllUsersButton
  ${If} $AllUsers == 1
    ${NSD_Check} $AllUsersButton
  ${Else}
    ${NSD_Check} $1
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $AllUsersButton $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $AllUsers 1
  ${Else}
    StrCpy $AllUsers 0
  ${EndIf}
  Call EnterMode
  ${If} $R0 != ""
    Abort  ; stays on the page, where the other kind may be chosen
  ${EndIf}
FunctionEnd

; Tarnwick is started from the finish page as the user who installed it:
; an install for all users may run elevated, and is started from the Start
; menu instead.
Function FinishPageShow
  ${If} $AllUsers == 1
    SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
  ${EndIf}
FunctionEnd

Function un.onInit
  ; The install for all users is the one whose folder the machine's entry
  ; names, however either spells it (_?= may give its short name).
  StrCpy $AllUsers 0
  ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  GetFullPathName /SHORT $R2 $R1
  GetFullPathName /SHORT $R3 $INSTDIR
  ${If} $R1 != ""
  ${AndIf} $R2 == $R3
    StrCpy $AllUsers 1
    Call un.NeedAdministrator
    ${If} $R0 != ""
      SetErrorLevel $R0
      Quit
    ${EndIf}
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  !insertmacro WaitForTarnwickClosed Quit
FunctionEnd

Section "Tarnwick"
  ; Once more, now that the folder is chosen.
  !insertmacro WaitForTarnwickClosed Abort
  SetOutPath "$INSTDIR"
  ; The program first: when it cannot be replaced (a copy started just now),
  ; nothing else has been.
  ClearErrors
  File "${STAGE}\tarnwick.exe"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "Tarnwick could not be replaced in $INSTDIR, which is unchanged: it may have been started. Close it, then install again." /SD IDOK
    SetErrorLevel ${STATUS_RUNNING}
    Abort
  ${EndIf}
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
  ; The other files of the package. MySettings.bas and MySettings.dat are not
  ; among them: installing over an earlier version keeps the macro there.
  File /r /x tarnwick.exe "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; $SMPROGRAMS and SHCTX are the user's or all users', as chosen.
  CreateShortCut "$SMPROGRAMS\Tarnwick.lnk" "$INSTDIR\tarnwick.exe" "" "$INSTDIR\tarnwick.exe" 0

  ; "Open with" for .bas files, without becoming their default program.
  WriteRegStr SHCTX "Software\Classes\${PROGID}" "" "MicroStation BASIC macro"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\tarnwick.exe,0"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\tarnwick.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\.bas\OpenWithProgids" "${PROGID}" ""
  WriteRegStr SHCTX "Software\Classes\Applications\tarnwick.exe" "FriendlyAppName" "Tarnwick"
  WriteRegStr SHCTX "Software\Classes\Applications\tarnwick.exe\SupportedTypes" ".bas" ""
  WriteRegStr SHCTX "Software\Classes\Applications\tarnwick.exe\shell\open\command" "" '"$INSTDIR\tarnwick.exe" "%1"'

  ; The entry in the list of installed apps, with the size it takes.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Tarnwick"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Tarnwick"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tarnwick.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; Only what was installed: the macros (MySettings.bas, any other file) and
  ; the work file MySettings.dat stay, and so does the folder while they are
  ; in it; what each user's runs keep in their own folders is not touched.
  !include "${LISTS}\uninstall-files.nsh"
  !include "${LISTS}\uninstall-folders.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\Tarnwick.lnk"
  DeleteRegValue SHCTX "Software\Classes\.bas\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.bas\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.bas"
  DeleteRegKey SHCTX "Software\Classes\${PROGID}"
  DeleteRegKey SHCTX "Software\Classes\Applications\tarnwick.exe"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
