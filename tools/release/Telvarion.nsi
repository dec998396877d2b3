; The Windows installer of a release, built by tools/release/package.sh with makensis.
;
; Defines given by package.sh:
;   VERSION          the release's version, such as 3.0.1
;   VERSION_NUMBERS  the same as four numbers for the version resource, such as 3.0.1.0
;   SOURCE           the sealed installation tree to install
;   OUTFILE          the installer to write
;   DEMO             defined when the tree carries the simulated device library
;   ART              the folder with the installer's pictures (tools/art/make_art.py)
;   SIGN_UNINSTALLER defined for a signed release: tools/release/sign.sh, which signs the
;                    uninstaller in place before it is packed (its settings in the environment)
;
; Per machine, into the 32-bit Program Files folder, with administrator rights. A running
; instance is ended through the installed program's own "*exit*" mode before files are
; replaced, both by an upgrade and by the uninstaller.

Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include x64.nsh

!ifdef SIGN_UNINSTALLER
  ; makensis writes the uninstaller to a file of its own, runs this on it, and packs the result.
  !uninstfinalize '"${SIGN_UNINSTALLER}" "%1" "Telvarion uninstaller"' = 0
!endif

!define PRODUCT "Telvarion"
!define PUBLISHER "Telvarion"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define LANGUAGE_KEY "Software\${PRODUCT}\Setup"
; Windows Error Reporting keeps up to five mini dumps of a crashed Telvarion.exe in each user's
; own folder. It reads the key in the system's native registry view: on 64-bit Windows that is
; the 64-bit view, not the one a 32-bit installer writes by default.
!define DUMPS_PARENT "Software\Microsoft\Windows\Windows Error Reporting\LocalDumps"
!define DUMPS_KEY "${DUMPS_PARENT}\Telvarion.exe"
; How long a running instance gets to end after "*exit*", in milliseconds, and how many
; instances (started with W4N) are asked in turn.
!define EXIT_WAIT 15000
!define EXIT_ROUNDS 5

!ifdef DEMO
  Name "${PRODUCT} ${VERSION} (demo)"
  !define DISPLAY_NAME "${PRODUCT} (demo)"
!else
  Name "${PRODUCT} ${VERSION}"
  !define DISPLAY_NAME "${PRODUCT}"
!endif
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES32\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION_NUMBERS}"
VIFileVersion "${VERSION_NUMBERS}"

!define MUI_ICON "${SOURCE}\Resource\SKYPEOK_IDLE.ico"
!define MUI_UNICON "${SOURCE}\Resource\SKYPEOK_IDLE.ico"
!define MUI_ABORTWARNING
; The program's own pictures, drawn in the panel's style at 100 %; GUIInit below swaps in the
; ones drawn for 150 % and 200 % screens.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${ART}\installer-wizard-100.bmp"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${ART}\installer-header-100.bmp"
!define MUI_CUSTOMFUNCTION_GUIINIT PicturesForScreen
!define MUI_CUSTOMFUNCTION_UNGUIINIT un.PicturesForScreen
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_UNCOMPONENTSPAGE_NODESC

; The installer's language: chosen in the first dialog, preselected from the system's language,
; and remembered for the uninstaller.
!define MUI_LANGDLL_ALLLANGUAGES
!define MUI_LANGDLL_REGISTRY_ROOT HKLM
!define MUI_LANGDLL_REGISTRY_KEY "${LANGUAGE_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "Language"

!ifdef DEMO
  !define MUI_WELCOMEPAGE_TEXT "$(MUI_TEXT_WELCOME_INFO_TEXT)$\r$\n$\r$\n$(DEMO_NOTICE)"
!endif
!insertmacro MUI_PAGE_WELCOME
; The notices of the software inside, where an installer shows licence terms; they ask nothing
; of the user, so the page has a Next button rather than an agreement.
!define MUI_PAGE_HEADER_TEXT "$(NOTICES_TITLE)"
!define MUI_PAGE_HEADER_SUBTEXT "$(NOTICES_SUBTITLE)"
!define MUI_LICENSEPAGE_TEXT_TOP "$(NOTICES_TOP)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "$(NOTICES_BOTTOM)"
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${SOURCE}\NOTICES.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; The finish page starts the program for the user who is logged on, not with the installer's
; administrator rights: see LaunchAsUser.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION LaunchAsUser
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; The languages the program ships.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "TradChinese"
!insertmacro MUI_LANGUAGE "Danish"
!insertmacro MUI_LANGUAGE "Spanish"
!insertmacro MUI_LANGUAGE "Finnish"
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "Hebrew"
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "Korean"
!insertmacro MUI_LANGUAGE "Dutch"
!insertmacro MUI_LANGUAGE "Russian"
!insertmacro MUI_LANGUAGE "Swedish"
!insertmacro MUI_LANGUAGE "Vietnamese"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "Italian"
!insertmacro MUI_LANGUAGE "PortugueseBR"
!insertmacro MUI_RESERVEFILE_LANGDLL

!include "Strings.nsh"

VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${DISPLAY_NAME} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (C) ${PUBLISHER}"

; A line for a debugger: what setup decided and why, for support and for the tests.
!macro TRACE TEXT
  System::Call 'kernel32::OutputDebugStringW(w "setup: ${TEXT}")'
!macroend
!define Trace "!insertmacro TRACE"

Var UserFolder  ; the per-user folder's name under APPDATA, as the installed Custom.ini names it

; Ends every running instance through the program in folder $0: "*exit*" posts WM_QUIT to the
; panel found by its title. The panel's process is waited for, at most EXIT_WAIT each time.
; Sets $0 to 1 when a panel is still there afterwards, else 0.
!macro DEFINE_STOP_RUNNING UN
Function ${UN}StopRunning
  Push $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  StrCpy $R0 $0
  StrCpy $0 0
  ${IfNot} ${FileExists} "$R0\Telvarion.exe"
    ${Trace} "nothing installed in $R0"
    Goto done
  ${EndIf}
  ; The title the program gives its panel: SWText of the application section.
  ReadINIStr $R1 "$R0\Resource\Custom.ini" "Company" "Company"
  ${If} $R1 == ""
    StrCpy $R1 "SoftInfo"
  ${EndIf}
  ReadINIStr $R1 "$R0\Resource\Custom.ini" $R1 "SWText"
  StrCpy $R5 0
  again:
    StrCpy $R3 0
    ${If} $R1 != ""
      FindWindow $R2 "#32770" $R1
      ${If} $R2 != 0
        System::Call 'user32::GetWindowThreadProcessId(p R2, *i .R4) i'
        ; SYNCHRONIZE
        System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i R4) p .R3'
        ${Trace} "a panel of process $R4 is open"
      ${EndIf}
    ${EndIf}
    DetailPrint "$\"$R0\Telvarion.exe$\" *exit*"
    nsExec::Exec /TIMEOUT=${EXIT_WAIT} '"$R0\Telvarion.exe" *exit*'
    Pop $R4
    ${If} $R3 != 0
      System::Call 'kernel32::WaitForSingleObject(p R3, i ${EXIT_WAIT}) i .R4'
      ${If} $R4 == 0
        ${Trace} "it ended"
      ${Else}
        ${Trace} "it did not end in time"
      ${EndIf}
      System::Call 'kernel32::CloseHandle(p R3)'
      IntOp $R5 $R5 + 1
      ${If} $R5 < ${EXIT_ROUNDS}
        Goto again
      ${EndIf}
    ${EndIf}
  ${If} $R1 != ""
    FindWindow $R2 "#32770" $R1
    ${If} $R2 != 0
      ${Trace} "a panel is still open"
      StrCpy $0 1
    ${EndIf}
  ${EndIf}
  done:
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd
!macroend
!insertmacro DEFINE_STOP_RUNNING ""
!insertmacro DEFINE_STOP_RUNNING "un."

; The pictures for the screen's scale: the page controls grow with the system's DPI, and a picture
; drawn for that size is shown as it was drawn rather than stretched.
!macro DEFINE_PICTURES_FOR_SCREEN UN
Function ${UN}PicturesForScreen
  Push $0
  Push $1
  System::Call 'user32::GetDC(p 0) p .r0'
  System::Call 'gdi32::GetDeviceCaps(p r0, i 88) i .r1'  ; LOGPIXELSX
  System::Call 'user32::ReleaseDC(p 0, p r0)'
  ${If} $1 >= 168
    StrCpy $0 200
  ${ElseIf} $1 >= 120
    StrCpy $0 150
  ${Else}
    StrCpy $0 100
  ${EndIf}
  ${Trace} "pictures for $1 dpi: $0 %"
  ${If} $0 == 200
    !if "${UN}" == ""
      File "/oname=$PLUGINSDIR\modern-wizard.bmp" "${ART}\installer-wizard-200.bmp"
    !endif
    File "/oname=$PLUGINSDIR\modern-header.bmp" "${ART}\installer-header-200.bmp"
  ${ElseIf} $0 == 150
    !if "${UN}" == ""
      File "/oname=$PLUGINSDIR\modern-wizard.bmp" "${ART}\installer-wizard-150.bmp"
    !endif
    File "/oname=$PLUGINSDIR\modern-header.bmp" "${ART}\installer-header-150.bmp"
  ${EndIf}
  ${If} $0 != 100
    SetBrandingImage /IMGID=1046 /RESIZETOFIT "$PLUGINSDIR\modern-header.bmp"
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro DEFINE_PICTURES_FOR_SCREEN ""
!insertmacro DEFINE_PICTURES_FOR_SCREEN "un."

; The shell of the logged-on user starts the program: a path handed to a new explorer.exe is
; passed on to the running desktop shell, which opens it with the user's own rights.
Function LaunchAsUser
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\Telvarion.exe"'
FunctionEnd

Section "${PRODUCT}" SecProgram
  SectionIn RO
  SetShellVarContext all

  ; An installed version, here or where the uninstall entry says, ends before its files go.
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $1 != ""
  ${AndIf} $1 != $INSTDIR
    StrCpy $0 $1
    Call StopRunning
  ${EndIf}
  StrCpy $0 $INSTDIR
  Call StopRunning
  ${If} $0 == 1
    MessageBox MB_ICONSTOP|MB_OK "$(STILL_RUNNING)" /SD IDOK
    Abort
  ${EndIf}

  ; The same files again repair an installation of the same version.
  ${Trace} "installing ${VERSION} into $INSTDIR"
  ClearErrors
  SetOutPath "$INSTDIR"
  SetOverwrite on
  File "${SOURCE}\Telvarion.exe"
  File "${SOURCE}\Telvarion.dll"
  File "${SOURCE}\NOTICES.txt"
  SetOutPath "$INSTDIR\Resource"
  File "${SOURCE}\Resource\*.*"
  ; Language files that a former version shipped and this one does not are dropped.
  RMDir /r "$INSTDIR\Language"
  SetOutPath "$INSTDIR\Language"
  File "${SOURCE}\Language\*.*"
  SetOutPath "$INSTDIR"
  ${If} ${Errors}
    ${Trace} "a file could not be written"
  ${EndIf}

  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Telvarion.exe" "" "$INSTDIR\Telvarion.exe" 0

  ; Unticking the logon start in a reinstall takes it away.
  DeleteRegValue HKLM "${RUN_KEY}" "${PRODUCT}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${DISPLAY_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$\"$INSTDIR\Telvarion.exe$\",0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\Uninstall.exe$\""
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\Uninstall.exe$\" /S"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"

  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
  ; LocalDumps itself, without values, turns local dumps on for every program: the uninstaller
  ; removes it only when setup made it (a flag that an upgrade keeps) and nothing else is in it.
  ClearErrors
  EnumRegKey $0 HKLM "${DUMPS_PARENT}" 0
  ${If} ${Errors}
    StrCpy $1 1
  ${Else}
    StrCpy $1 0
  ${EndIf}
  WriteRegExpandStr HKLM "${DUMPS_KEY}" "DumpFolder" "%LOCALAPPDATA%\${PRODUCT}\CrashDumps"
  WriteRegDWORD HKLM "${DUMPS_KEY}" "DumpType" 1  ; a mini dump
  WriteRegDWORD HKLM "${DUMPS_KEY}" "DumpCount" 5
  SetRegView default
  ${If} $1 == 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "LocalDumpsCreated" 1
  ${EndIf}
SectionEnd

Section "$(START_WITH_WINDOWS)" SecAutostart
  ; For every user, at each logon.
  WriteRegStr HKLM "${RUN_KEY}" "${PRODUCT}" "$\"$INSTDIR\Telvarion.exe$\""
SectionEnd

Function .onInit
  SetShellVarContext all
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_ICONSTOP|MB_OK "$(NEEDS_ADMIN)" /SD IDOK
    SetErrorLevel 740  ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
  !insertmacro MUI_LANGDLL_DISPLAY
  ; An upgrade keeps the choice of the earlier installation; /NOAUTOSTART leaves the logon
  ; start out, also in a silent install.
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $2 HKLM "${RUN_KEY}" "${PRODUCT}"
  ${If} $1 != ""
  ${AndIf} $2 == ""
    !insertmacro UnselectSection ${SecAutostart}
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/NOAUTOSTART" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecAutostart}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext all
  !insertmacro MUI_UNGETLANGUAGE
  ReadINIStr $UserFolder "$INSTDIR\Resource\Custom.ini" "SoftInfo" "Software"
  ${If} $UserFolder == ""
    StrCpy $UserFolder "SoftInfo"
  ${EndIf}
FunctionEnd

Section "un.${PRODUCT}" UnSecProgram
  SectionIn RO
  SetShellVarContext all
  ${Trace} "uninstalling from $INSTDIR"
  StrCpy $0 $INSTDIR
  Call un.StopRunning
  ${If} $0 == 1
    MessageBox MB_ICONSTOP|MB_OK "$(STILL_RUNNING)" /SD IDOK
    Abort
  ${EndIf}

  ; A file still in use (a Telvarion of another user's session) goes at the next restart.
  Delete /REBOOTOK "$INSTDIR\Telvarion.exe"
  Delete /REBOOTOK "$INSTDIR\Telvarion.dll"
  Delete "$INSTDIR\NOTICES.txt"
  RMDir /r /REBOOTOK "$INSTDIR\Resource"
  RMDir /r /REBOOTOK "$INSTDIR\Language"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir /REBOOTOK "$INSTDIR"

  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegValue HKLM "${RUN_KEY}" "${PRODUCT}"
  ReadRegDWORD $1 HKLM "${UNINSTALL_KEY}" "LocalDumpsCreated"
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
  DeleteRegKey HKLM "${DUMPS_KEY}"
  ${If} $1 == 1
    ClearErrors
    EnumRegKey $0 HKLM "${DUMPS_PARENT}" 0
    EnumRegValue $2 HKLM "${DUMPS_PARENT}" 0
    ${If} $0 == ""
    ${AndIf} $2 == ""
    ${AndIfNot} ${Errors}
      DeleteRegKey HKLM "${DUMPS_PARENT}"
    ${EndIf}
  ${EndIf}
  SetRegView default
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${LANGUAGE_KEY}"
  DeleteRegKey /ifempty HKLM "Software\${PRODUCT}"
SectionEnd

; Off by default, and so never in a silent uninstall: the saved volumes and language stay for a
; later installation. Only the user who uninstalls can have theirs removed.
Section /o "un.$(REMOVE_SETTINGS)" UnSecSettings
  SetShellVarContext current
  Delete "$APPDATA\$UserFolder\Custom.ini"
  RMDir "$APPDATA\$UserFolder"
  SetShellVarContext all
SectionEnd
