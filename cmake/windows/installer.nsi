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

Section "Install"
  SetShellVarContext all
  SetRegView 64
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
