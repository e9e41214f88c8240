; The baza-tools installer for 64-bit Windows. scripts/windows builds it with
;   makensis -DVERSION=... -DSTAGE=<installed layout> -DFILES=<uninstall list>
;            -DCHECKS=<files that a running program holds> -DOUTFILE=...
; It installs the layout under Program Files\baza-tools, or into the folder of
; an earlier install (the installed-programs entry remembers it; /D= names
; another), silently with /S, adds Start-menu entries for the three programs
; and an uninstaller listed among the installed programs. An install over an
; earlier one first removes the earlier version's files, so that none of them
; stays behind. The uninstaller removes exactly the files the installer put
; there: a site's own files, such as the official tariff list
; share\baza-tools\tariff_2019.txt, and the folders that hold them stay.
; Neither changes anything while a baza-tools program runs from the folder:
; interactively they ask to close it (retry or cancel), silently they end with
; exit code 2. Windows older than 10 is refused (Qt 6 needs 10).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include WinVer.nsh

!define PRODUCT "baza-tools"
!define PUBLISHER "baza-tools maintainers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; An upgrade goes where the earlier install is; /D= still wins.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Appends FILE to $R1 when a running program holds it: a program's file and
; the DLLs it has loaded cannot be opened for writing while it runs.
!macro HeldFile FILE
  ${If} ${FileExists} "$INSTDIR\${FILE}"
    ClearErrors
    FileOpen $R0 "$INSTDIR\${FILE}" a
    ${If} ${Errors}
      StrCpy $R1 "$R1$\r$\n  ${FILE}"
    ${Else}
      FileClose $R0
    ${EndIf}
  ${EndIf}
!macroend

; Waits until no installed file is held, asking to close the programs (retry
; or cancel); silently, or on cancel, ends with exit code 2 before anything
; has changed.
!macro RequireNothingRunning
  ${Do}
    StrCpy $R1 ""
    !include "${CHECKS}"
    ${If} $R1 == ""
      ${Break}
    ${EndIf}
    DetailPrint "In use:$R1"
    ${If} ${Silent}
      SetErrorLevel 2
      Quit
    ${EndIf}
    MessageBox MB_ICONEXCLAMATION|MB_RETRYCANCEL \
      "A baza-tools program is running from $INSTDIR; these files are in use:$R1$\r$\n$\r$\nClose the programs and click Retry, or Cancel to change nothing." \
      /SD IDCANCEL IDRETRY baza_held_retry
    SetErrorLevel 2
    Quit
    baza_held_retry:
  ${Loop}
!macroend

; Appends FILE to $R1 when it is still there.
!macro LeftFile FILE
  ${If} ${FileExists} "$INSTDIR\${FILE}"
    StrCpy $R1 "$R1$\r$\n  ${FILE}"
  ${EndIf}
!macroend

!macro RequireWindows10
  ${IfNot} ${AtLeastWin10}
    MessageBox MB_ICONSTOP "${PRODUCT} needs Windows 10 or later." /SD IDOK
    SetErrorLevel 3
    Quit
  ${EndIf}
!macroend

Function .onInit
  !insertmacro RequireWindows10
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

; Outside Program Files the folder would inherit its parent's rights, which on
; C:\ let every signed-in user change files: anyone could then replace a DLL
; that an administrator runs. There the folder gets an access list of its own,
; before any file is copied in: Administrators and SYSTEM full control, Users
; read and execute, nothing inherited from the parent. The well-known SIDs
; name the groups whatever the language of Windows.
Function ProtectInstallFolder
  StrLen $1 "$PROGRAMFILES64\"
  StrCpy $0 "$INSTDIR\" $1
  StrCmp $0 "$PROGRAMFILES64\" protected
  StrLen $1 "$PROGRAMFILES\"
  StrCpy $0 "$INSTDIR\" $1
  StrCmp $0 "$PROGRAMFILES\" protected
  DetailPrint "Access list of $INSTDIR: Administrators and SYSTEM full control, Users read and execute"
  nsExec::ExecToLog '"$SYSDIR\icacls.exe" "$INSTDIR" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX'
  Pop $0
  StrCmp $0 "0" protected
  MessageBox MB_OK|MB_ICONSTOP "Could not set the access list of $INSTDIR (icacls: $0). Nothing was installed." /SD IDOK
  Abort
protected:
FunctionEnd

Section "Install"
  SetShellVarContext all
  SetRegView 64
  !insertmacro RequireNothingRunning

  ; The earlier version's files go first, so that none it had and this one
  ; lacks stays; its uninstaller runs in place and leaves a site's files.
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR' $0
    ${If} $0 != 0
      SetErrorLevel 2
      DetailPrint "The earlier version could not be removed (exit code $0)"
      Quit
    ${EndIf}
    Delete "$INSTDIR\uninstall.exe"
  ${EndIf}

  CreateDirectory "$INSTDIR"
  Call ProtectInstallFolder
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\dbupgrade.lnk" "$INSTDIR\bin\dbupgrade.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\tariffload.lnk" "$INSTDIR\bin\tariffload.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\personsedit.lnk" "$INSTDIR\bin\personsedit.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\dbupgrade.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  SetRegView 64
  !insertmacro RequireNothingRunning

  Delete "$SMPROGRAMS\${PRODUCT}\dbupgrade.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\tariffload.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\personsedit.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"

  ; The installed files one by one, then their folders deepest first; RMDir
  ; without /r leaves a folder that still holds a file of the site's.
  !include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  ; A file that could not be removed keeps the entry, so that the uninstall
  ; can be finished later.
  StrCpy $R1 ""
  !include "${CHECKS_LEFT}"
  ${If} $R1 != ""
    DetailPrint "Not removed:$R1"
    SetErrorLevel 2
  ${Else}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
