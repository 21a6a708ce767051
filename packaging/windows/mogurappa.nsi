; SPDX-License-Identifier: MIT

; The Windows installer: もぐらっぱ for the current user, without administrator rights, in
; Japanese. It installs the files of the zip's folder into %LOCALAPPDATA%\Programs\mogurappa,
; adds the Start-menu entry, the .mgp file type and the entry of 「アプリと機能」, and its
; uninstaller takes all of that away again, never a file the user saved.
; cmake/WindowsInstaller.cmake makes it: it writes the definitions and the list of files that
; GENERATED names (VERSION, PUBLISHER, COPYRIGHT, ICON, UNINSTALLER, SIZE_KB, OUT, and the macros
; InstallFiles and RemoveFiles), then runs makensis on this file twice. NSIS gives an uninstaller
; the installer's version information, and so its file description: the first pass, with INNER
; defined, makes a program that only writes the uninstaller beside itself, described as the
; uninstaller; the second makes the installer, which installs that file (BUILT_UNINSTALLER).
Unicode true
; Debian's Wine is 64-bit only, and so is the program.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "${GENERATED}"
!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PRODUCT "もぐらっぱ"
!define PROGRAM "mogurappa.exe"
!define PROGID "mogurappa.SettingsFile"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\mogurappa"
; Where the program keeps the folder chosen last (QSettings of mogurappa/mogurappa), and where it
; writes tmp.txt once installed.
!define PROGRAM_KEY "Software\mogurappa"
!define DATA_FOLDER "$LOCALAPPDATA\mogurappa"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; Tells Explorer that file types changed (SHCNE_ASSOCCHANGED), so .mgp gets its icon at once.
!define NOTIFY_ASSOCIATIONS "System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} セットアップ"
!ifdef INNER
  OutFile "${INNER}"
  SilentInstall silent
  !define DESCRIPTION "${PRODUCT} アンインストーラー"
!else
  OutFile "${OUT}"
  !define DESCRIPTION "${PRODUCT} セットアップ"
!endif
; A folder given with /D= wins; otherwise where an earlier version went, or the usual place for
; programs of one user.
InstallDir "$LOCALAPPDATA\Programs\mogurappa"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}"
!insertmacro MUI_PAGE_FINISH
!ifdef INNER
  !insertmacro MUI_UNPAGE_CONFIRM
  !insertmacro MUI_UNPAGE_INSTFILES
!endif
!insertmacro MUI_LANGUAGE "Japanese"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileDescription" "${DESCRIPTION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductVersion" "${VERSION}"

; An earlier copy is taken away first by its own uninstaller, which knows its files; /upgrade
; leaves the registry and the user's data alone, and _?= makes it run in place and be waited for.
!macro RemoveEarlierCopy FOLDER
  ${If} ${FileExists} "${FOLDER}\${UNINSTALLER}"
    ExecWait '"${FOLDER}\${UNINSTALLER}" /S /upgrade _?=${FOLDER}' $0
    ${If} $0 != 0
      MessageBox MB_ICONSTOP "もぐらっぱが動いているため、前の版を置き換えられません。もぐらっぱを閉じてから、もう一度インストールしてください。" /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    Delete "${FOLDER}\${UNINSTALLER}"
    RMDir "${FOLDER}"
  ${EndIf}
!macroend

!ifdef INNER
Function .onInit
  WriteUninstaller "$EXEDIR\${UNINSTALLER}"
  Quit
FunctionEnd

; The uninstaller's own pages and section exist only in the first pass.
Section
SectionEnd
!else
Section
  ; A copy in another folder (the user chose a new one, or /D= named one) goes too: the Start-menu
  ; entry, the file type and 「アプリと機能」 become this copy's, and nothing would remove it.
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $1 != ""
  ${AndIf} $1 != $INSTDIR
    !insertmacro RemoveEarlierCopy "$1"
  ${EndIf}
  !insertmacro RemoveEarlierCopy "$INSTDIR"

  !insertmacro InstallFiles
  SetOutPath "$INSTDIR"
  File "/oname=${UNINSTALLER}" "${BUILT_UNINSTALLER}"
  ; The shortcut's working folder is the output path: the user's documents, never the program's
  ; own folder, where a name typed into a dialog would be saved among the program's files. The
  ; finish page starts the program there too.
  SetOutPath "$DOCUMENTS"
  CreateShortCut "${SHORTCUT}" "$INSTDIR\${PROGRAM}"

  ; .mgp, for this user: opens the window with the file loaded.
  WriteRegStr HKCU "Software\Classes\.mgp" "" "${PROGID}"
  WriteRegStr HKCU "Software\Classes\.mgp" "Content Type" "application/x-mogurappa-settings"
  WriteRegStr HKCU "Software\Classes\.mgp\OpenWithProgids" "${PROGID}" ""
  WriteRegStr HKCU "Software\Classes\${PROGID}" "" "もぐらっぱ設定ファイル"
  WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\${PROGRAM},0"
  WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\${PROGRAM}" "%1"'
  ${NOTIFY_ASSOCIATIONS}

  ; 「アプリと機能」
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

!endif

!ifdef INNER
Section "Uninstall"
  ; A running program holds its files, and Windows keeps them: it is to be closed first, or
  ; nothing is removed.
  retry:
  Delete "$INSTDIR\${PROGRAM}"
  ${If} ${FileExists} "$INSTDIR\${PROGRAM}"
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "もぐらっぱが動いています。閉じてから「再試行」を押してください。" /SD IDCANCEL IDRETRY retry
    SetErrorLevel 2
    Quit
  ${EndIf}

  ; The installed files one by one, then each folder only when nothing else is left in it: a
  ; file the user saved there stays, and its folder with it.
  !insertmacro RemoveFiles
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"

  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/upgrade" $R1
  ${If} ${Errors}
    Delete "${SHORTCUT}"

    ; The file type only while it is still this program's; another program may have taken .mgp.
    DeleteRegValue HKCU "Software\Classes\.mgp\OpenWithProgids" "${PROGID}"
    DeleteRegKey /ifempty HKCU "Software\Classes\.mgp\OpenWithProgids"
    ReadRegStr $R2 HKCU "Software\Classes\.mgp" ""
    ${If} $R2 == "${PROGID}"
      DeleteRegValue HKCU "Software\Classes\.mgp" ""
      DeleteRegValue HKCU "Software\Classes\.mgp" "Content Type"
    ${EndIf}
    DeleteRegKey /ifempty HKCU "Software\Classes\.mgp"
    DeleteRegKey HKCU "Software\Classes\${PROGID}"
    ${NOTIFY_ASSOCIATIONS}

    DeleteRegKey HKCU "${PROGRAM_KEY}"
    ; What the program writes there, and the folder if nothing else is in it.
    Delete "${DATA_FOLDER}\tmp.txt"
    RMDir "${DATA_FOLDER}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
!endif
