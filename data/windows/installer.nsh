; Selvane's own steps in the installer and the uninstaller that CPack's NSIS
; script makes (cmake/windows.cmake includes this file at the top of that
; script and calls the macros from its hooks). SELVANE_UNINSTALL_KEY, the
; installation's key under Windows' Uninstall list, is defined there.
;
; A program that runs cannot be deleted on Windows, so an uninstaller that
; merely deletes files leaves a running Selvane behind without a word. The
; window shows only an animation and holds nothing to save, so the Selvane of
; the folder being removed is asked to close, as its close box would, and the
; removal goes on once it has ended (a Selvane run from elsewhere, such as a
; copy from the zip, is left alone). A
; render in a console is a user's work that may run for hours: it is not
; stopped, and what it holds is removed at the next restart, with a message
; (and the exit code 3010, "restart needed", when silent).
;
; One installation at a time: an installer that finds an earlier one, in
; whatever folder, removes it with its own uninstaller first, so no folder is
; left behind whose uninstaller would later take the new installation's
; entries away.
;
; The screen saver, selvane.scr, goes into the system folder as well, where
; Windows' screen saver settings look for the screen savers they list (a
; copy of the one in the installation's folder). A 32-bit installer on a
; 64-bit Windows would be sent to the 32-bit stand-in for that folder, which
; the settings do not list: it writes the real one.

!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include x64.nsh

; The deadline for a closing window's program to end, in tenths of a second.
!define SELVANE_CLOSE_DEADLINE 300

; Sets $R5 to 1 when FILE exists and cannot be opened for writing, which is
; so while a program runs from it (Windows maps a running program's file and
; refuses to write it), else to 0. Opening to append changes nothing.
!macro SelvaneInUse FILE
  StrCpy $R5 0
  ${If} ${FileExists} "${FILE}"
    ClearErrors
    FileOpen $R4 "${FILE}" a
    ${If} ${Errors}
      StrCpy $R5 1
    ${Else}
      FileClose $R4
    ${EndIf}
  ${EndIf}
!macroend

; Sets $R4 to the program file of the process that owns window HWND
; ("" when that cannot be told).
!macro SelvaneProgramOf HWND
  Push $1
  Push $2
  StrCpy $R4 ""
  System::Call 'user32::GetWindowThreadProcessId(p ${HWND}, *i .r1) i'
  ; PROCESS_QUERY_LIMITED_INFORMATION
  System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i r1) p .r2'
  ${If} $2 <> 0
    System::Call 'kernel32::QueryFullProcessImageNameW(p r2, i 0, w .R4, *i ${NSIS_MAX_STRLEN}) i'
    System::Call 'kernel32::CloseHandle(p r2)'
  ${EndIf}
  Pop $2
  Pop $1
!macroend

; Sends the close request its close box sends to every window of the
; program PROGRAM (a full path); the same program run from anywhere else is
; left alone.
!macro SelvaneAskToClose PROGRAM
  StrCpy $R7 0
  ${Do}
    FindWindow $R7 "SelvaneForm" "" 0 $R7
    ${If} $R7 == 0
      ${ExitDo}
    ${EndIf}
    !insertmacro SelvaneProgramOf $R7
    ; (Compared without regard to case, as Windows names files.)
    ${If} $R4 == "${PROGRAM}"
      SendMessage $R7 ${WM_CLOSE} 0 0 /TIMEOUT=2000
    ${EndIf}
  ${Loop}
!macroend

; Ends the Selvane that runs from DIR, if one does: after asking (OK by
; default when silent; Cancel stops the installer or uninstaller), its window
; is sent the close request, again every two seconds, and its program's file
; is watched until it is free or the deadline passes.
; Leaves $R9 at 1 when no Selvane runs from DIR any more, 0 when it still does.
!macro SelvaneEndProgram DIR
  StrCpy $R9 1
  !insertmacro SelvaneInUse "${DIR}\selvane.exe"
  ${If} $R5 == 1
    ${If} ${Cmd} `MessageBox MB_OKCANCEL|MB_ICONINFORMATION "Selvane is running from ${DIR}.$\n$\nOK closes it and goes on; Cancel stops here." /SD IDOK IDCANCEL`
      Abort "Selvane is still running from ${DIR}."
    ${EndIf}
    DetailPrint "Closing Selvane (${DIR}\selvane.exe)"
    StrCpy $R8 0
    ${Do}
      IntOp $R6 $R8 % 20
      ${If} $R6 == 0
        !insertmacro SelvaneAskToClose "${DIR}\selvane.exe"
      ${EndIf}
      Sleep 100
      !insertmacro SelvaneInUse "${DIR}\selvane.exe"
      ${If} $R5 == 0
        ${ExitDo}
      ${EndIf}
      IntOp $R8 $R8 + 1
    ${LoopUntil} $R8 >= ${SELVANE_CLOSE_DEADLINE}
    ${If} $R5 == 1
      StrCpy $R9 0
      DetailPrint "Selvane did not end within the deadline"
    ${EndIf}
  ${EndIf}
!macroend

; Ends the screen saver of the system folder if it shows now: its window is
; sent the close request, which ends it as the user's return would, again
; every two seconds, and its file is watched until it is free or the
; deadline passes. Nobody is asked: a screen saver holds nothing, and while
; it shows nobody may be there to answer. Otherwise its file could only be
; deleted at the next restart, which would then take away the one a new
; installation puts there meanwhile.
; Leaves $R9 at 1 when it does not show any more, 0 when it still does.
!macro SelvaneEndScreenSaver
  StrCpy $R9 1
  ${DisableX64FSRedirection}
  !insertmacro SelvaneInUse "$SYSDIR\selvane.scr"
  ${If} $R5 == 1
    DetailPrint "Ending the screen saver ($SYSDIR\selvane.scr)"
    StrCpy $R8 0
    ${Do}
      IntOp $R6 $R8 % 20
      ${If} $R6 == 0
        !insertmacro SelvaneAskToClose "$SYSDIR\selvane.scr"
      ${EndIf}
      Sleep 100
      !insertmacro SelvaneInUse "$SYSDIR\selvane.scr"
      ${If} $R5 == 0
        ${ExitDo}
      ${EndIf}
      IntOp $R8 $R8 + 1
    ${LoopUntil} $R8 >= ${SELVANE_CLOSE_DEADLINE}
    ${If} $R5 == 1
      StrCpy $R9 0
      DetailPrint "The screen saver did not end within the deadline"
    ${EndIf}
  ${EndIf}
  ${EnableX64FSRedirection}
!macroend

; The screen saver into the system folder, after the files are installed.
!macro SelvaneInstallScreenSaver
  !insertmacro SelvaneEndScreenSaver
  ${DisableX64FSRedirection}
  ClearErrors
  CopyFiles /SILENT "$INSTDIR\selvane.scr" "$SYSDIR\selvane.scr"
  ${If} ${Errors}
    ${EnableX64FSRedirection}
    MessageBox MB_OK|MB_ICONSTOP "The screen saver could not be put in $SYSDIR.$\n$\nIf Selvane is showing as the screen saver, end it, then run this installer again." /SD IDOK
    Abort "The screen saver could not be put in $SYSDIR."
  ${EndIf}
  DetailPrint "The screen saver: $SYSDIR\selvane.scr"
  ${EnableX64FSRedirection}
!macroend

; The uninstaller's first step, before CPack's script deletes the files.
!macro SelvaneUninstallFirst
  ; The screen saver in the system folder, ended first if it shows; one
  ; that would not end goes at the restart.
  !insertmacro SelvaneEndScreenSaver
  ${DisableX64FSRedirection}
  Delete /REBOOTOK "$SYSDIR\selvane.scr"
  ${EnableX64FSRedirection}
  !insertmacro SelvaneEndProgram "$INSTDIR"
  ${If} $R9 == 0
    Delete /REBOOTOK "$INSTDIR\selvane.exe"
  ${EndIf}
  !insertmacro SelvaneInUse "$INSTDIR\selvane-render.exe"
  ${If} $R5 == 1
    Delete /REBOOTOK "$INSTDIR\selvane-render.exe"
  ${EndIf}
  ${If} ${RebootFlag}
    ; Not empty yet: the folder goes at the restart, after the programs.
    RMDir /REBOOTOK "$INSTDIR"
    MessageBox MB_OK|MB_ICONINFORMATION "Selvane is still running from $INSTDIR.$\n$\nIts program files and the folder will be removed when Windows restarts; everything else is removed now." /SD IDOK
    SetErrorLevel 3010
  ${EndIf}
!macroend

; The installer's first step, before the files are copied: an earlier
; installation, found by its entry in the Uninstall list (of all users or of
; this one), is removed by its own uninstaller, run in place and waited for.
; An entry whose uninstaller is gone is left for this installation's to
; replace.
!macro SelvaneReplaceEarlier
  ReadRegStr $R0 HKLM "${SELVANE_UNINSTALL_KEY}" "UninstallString"
  ${If} $R0 == ""
    ReadRegStr $R0 HKCU "${SELVANE_UNINSTALL_KEY}" "UninstallString"
  ${EndIf}
  ${If} $R0 != ""
    ; The entry is quoted.
    StrCpy $R1 $R0 1
    ${If} $R1 == '"'
      StrCpy $R0 $R0 "" 1
      StrCpy $R0 $R0 -1
    ${EndIf}
    ${GetParent} "$R0" $R1
  ${EndIf}
  ${If} $R0 != ""
  ${AndIfNot} ${FileExists} "$R0"
    ; Its folder was deleted by hand: nothing is left to remove, and this
    ; installation's entries take the place of its own.
    DetailPrint "The earlier installation in $R1 is gone already"
    StrCpy $R0 ""
  ${EndIf}
  ${If} $R0 != ""
    DetailPrint "Removing the earlier installation in $R1"
    ; The screen saver first: one that showed through the earlier
    ; uninstaller would be left for the restart, which would take this
    ; installation's away with it.
    !insertmacro SelvaneEndScreenSaver
    ${If} $R9 == 0
      MessageBox MB_OK|MB_ICONSTOP "Selvane is showing as the screen saver and did not end.$\n$\nEnd it, then run this installer again." /SD IDOK
      Abort "Selvane is showing as the screen saver."
    ${EndIf}
    !insertmacro SelvaneEndProgram "$R1"
    !insertmacro SelvaneInUse "$R1\selvane-render.exe"
    ${If} $R9 == 0
    ${OrIf} $R5 == 1
      MessageBox MB_OK|MB_ICONSTOP "Selvane is still running from $R1.$\n$\nEnd it, then run this installer again." /SD IDOK
      Abort "Selvane is still running from $R1."
    ${EndIf}
    ClearErrors
    ; (_?= runs the uninstaller where it is, so that it can be waited for;
    ; it cannot delete itself then, which is done here.)
    ExecWait '"$R0" /S _?=$R1' $R2
    ${If} $R2 == 3010
      ; Removed, but for files in use that go at the restart, which would
      ; take this installation's with them where the names are the same.
      MessageBox MB_OK|MB_ICONSTOP "The earlier installation in $R1 was removed, but some of its files are in use and go when Windows restarts.$\n$\nRestart Windows, then run this installer again." /SD IDOK
      Abort "The earlier installation in $R1 needs a restart to be removed."
    ${EndIf}
    ${If} ${Errors}
    ${OrIf} $R2 <> 0
      MessageBox MB_OK|MB_ICONSTOP "The earlier installation in $R1 could not be removed (its uninstaller ended with $R2)." /SD IDOK
      Abort "The earlier installation in $R1 could not be removed."
    ${EndIf}
    Delete "$R0"
    RMDir "$R1"
    ; The earlier folder may have been this one: make sure it is there.
    SetOutPath "$INSTDIR"
  ${EndIf}
!macroend
