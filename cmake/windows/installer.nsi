; The baza-tools installer for 64-bit Windows. scripts/windows builds it with
;   makensis -DVERSION=... -DSTAGE=<installed layout> -DFILES=<uninstall list> -DOUTFILE=...
; It installs the layout under Program Files\baza-tools (/D= names another
; folder), silently with /S, adds Start-menu entries for the three programs and
; an uninstaller listed among the installed programs. The uninstaller removes
; exactly the files the installer put there: a site's own files, such as the
; official tariff list share\baza-tools\tariff_2019.txt, and the folders that
; hold them stay.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!define PRODUCT "baza-tools"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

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
  Delete "$SMPROGRAMS\${PRODUCT}\dbupgrade.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\tariffload.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\personsedit.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"

  ; The installed files one by one, then their folders deepest first; RMDir
  ; without /r leaves a folder that still holds a file of the site's.
  !include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
