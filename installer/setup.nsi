; The Windows setup program of Tavisk Mobile: the gauge into the simulators' Gauges folders, the
; panel updater and the tablet CDU into Program Files, Start-menu entries, a firewall rule for
; tablets on private networks, and an installed-programs entry with its uninstaller.
; Built by installer/build-setup.sh (scripts/package.sh):
;   makensis -DVERSION=1.2.3 -DFILES=<folder of the shipped files> -DOUTFILE=<setup.exe> setup.nsi
; Silent use and exit codes: see README.txt beside this file.

Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!ifndef VERSION
    !error "give -DVERSION=, -DFILES= and -DOUTFILE="
!endif
!ifndef FILES
    !error "give -DVERSION=, -DFILES= and -DOUTFILE="
!endif
!ifndef OUTFILE
    !error "give -DVERSION=, -DFILES= and -DOUTFILE="
!endif

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include Sections.nsh
!include nsDialogs.nsh
!include StrFunc.nsh
${StrStr}

!define PRODUCT "Tavisk Mobile"
!define PUBLISHER "Orrimel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TaviskMobile"
; the gauge's own settings, beside its Debug value
!define SETTINGS_KEY "SOFTWARE\Orrimel\TaviskMobile\1.0"
!define FIREWALL_RULE "Tavisk Mobile tablet CDU"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tavisk Mobile"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

Var PreviousDir      ; the program folder of an earlier install, if any
Var PreviousVersion
Var ReconnectBefore  ; the Reconnect value before this install; empty when it was not set

!include "options.nsh"
!include "log.nsh"
!include "entries.nsh"
!include "files_equal.nsh"
!insertmacro LOG_FUNCTIONS ""
!insertmacro LOG_FUNCTIONS "un."
!insertmacro FILES_EQUAL_FUNCTION ""
!insertmacro FILES_EQUAL_FUNCTION "un."

; ---------------------------------------------------------------------------------------------
; Pages

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC

!define MUI_WELCOMEPAGE_TEXT "This installs ${PRODUCT} ${VERSION}: the gauge that lets a phone \
    or a tablet be the CDU of your aircraft, the panel updater that adds it to an aircraft, and \
    the tablet CDU.$\r$\n$\r$\nClose the simulator before you go on."
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE ComponentsLeave
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
Page custom SimulatorsPage SimulatorsPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_TEXT "${PRODUCT} is installed.$\r$\n$\r$\nNext, add the gauge to an \
    aircraft with the panel updater, load that aircraft in the simulator, and fly with the \
    Tavisk Mobile phone app, or with a tablet CDU from the Start menu."
!define MUI_FINISHPAGE_RUN "$INSTDIR\TaviskMobilePanelUpdater.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Add the gauge to an aircraft now (panel updater)"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShow
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "${PRODUCT} is removed"
!define MUI_FINISHPAGE_TEXT "The program folder, the Start-menu entries, the firewall rule and \
    the gauge copies this setup placed are gone.$\r$\n$\r$\nAircraft you added the gauge to \
    still name it in their panel.cfg, in a line such as$\r$\n    \
    Gauge02=TaviskMobile!AirbusZADOveriz, 0, 0, 1, 1$\r$\n(or BoeingZADOveriz). To take it out, \
    open the aircraft's panel.cfg with Notepad and delete that line in each section that has \
    it, or put back panel.bak, the copy beside it made before the gauge was added (later \
    changes to the panel are then lost)."
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "English"

; ---------------------------------------------------------------------------------------------
; What is installed

; The first two sections call functions defined below the sections, which name them all.
Section "-Checks"
    Call Checks
SectionEnd

Section "-Earlier install"
    Call ReplaceEarlierInstall
SectionEnd

Section "Gauge for the simulators" SecGauge
    SetOutPath "$INSTDIR"
    File "${FILES}\TaviskMobile.dll"
    ${Log} "Program folder: $INSTDIR\TaviskMobile.dll"
    Call CopyGauges
SectionEnd

Section "Panel updater" SecUpdater
    SetOutPath "$INSTDIR"
    File "${FILES}\TaviskMobilePanelUpdater.exe"
    ${Log} "Program folder: $INSTDIR\TaviskMobilePanelUpdater.exe"
    CreateDirectory "${START_MENU}"
    CreateShortcut "${UPDATER_ENTRY}" "$INSTDIR\TaviskMobilePanelUpdater.exe" "" \
        "$INSTDIR\TaviskMobilePanelUpdater.exe" 0 SW_SHOWNORMAL "" \
        "Adds the Tavisk Mobile gauge to an aircraft's panel"
    ; A simulator in Program Files has panel.cfg files only an administrator may change.
    Push "${UPDATER_ENTRY}"
    Call RunAsAdministrator
    ${Log} "Start-menu entry: Tavisk Mobile Panel Updater"
SectionEnd

SectionGroup /e "Tablet CDU" SecCduGroup
    Section "tavisk-cdu, this PC and tablets" SecCdu
        SetOutPath "$INSTDIR"
        File "${FILES}\tavisk-cdu.exe"
        ${Log} "Program folder: $INSTDIR\tavisk-cdu.exe"
        CreateDirectory "${START_MENU}"
        !insertmacro TABLET_CDU_ENTRIES CREATE_CDU_ENTRY
        Call AddFirewallRule
    SectionEnd
    Section "Reconnect when the tablet CDU restarts" SecReconnect
        WriteRegDWORD HKCU "${SETTINGS_KEY}" "Reconnect" 1
        ${Log} "Setting: HKEY_CURRENT_USER\${SETTINGS_KEY} Reconnect = 1"
    SectionEnd
SectionGroupEnd

Section "-Finish"
    ${IfNot} ${SectionIsSelected} ${SecReconnect}
    ${AndIf} $ReconnectBefore != ""
    ${AndIf} $ReconnectBefore != 0
        WriteRegDWORD HKCU "${SETTINGS_KEY}" "Reconnect" 0
        ${Log} "Setting: HKEY_CURRENT_USER\${SETTINGS_KEY} Reconnect = 0"
    ${EndIf}
    SetOutPath "$INSTDIR"
    File "${FILES}\README.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    Call WriteInstalledProgramsEntry
    ${Log} "Done."
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecGauge} "TaviskMobile.dll into the Gauges folder of the \
        simulators you choose next."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecUpdater} "Adds the gauge to an aircraft's panel. \
        Start-menu entry."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecCduGroup} "The CDU in a browser: on this PC, or on \
        tablets of the home network."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecCdu} "tavisk-cdu.exe with a Start-menu entry for \
        this PC only and one for tablets on the home network, and a firewall rule that lets \
        tablets in on private networks only."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecReconnect} "The gauge connects again by itself when \
        the tablet CDU is closed and started during a flight."
!insertmacro MUI_FUNCTION_DESCRIPTION_END


!include "simulators.nsh"

; Before anything is changed: the program files and the chosen Gauges folders can be written.
Function Checks
    ${Log} "Checking before anything is changed."
    Call CheckProgramFiles
    ${If} ${SectionIsSelected} ${SecGauge}
        Call CheckGaugeFolders
        Call SimChosenCount
        ${If} $0 == 0
            ${Log} "The gauge goes into no simulator, only into the program folder."
        ${EndIf}
    ${Else}
        Call SimChooseNone
    ${EndIf}
FunctionEnd

; An earlier install is replaced: its gauge copies in simulators no longer chosen (where still
; the ones it placed), its Start-menu entries and firewall rule, and the program files of parts
; no longer chosen or left in another folder. Settings stay.
Function ReplaceEarlierInstall
    ${If} $PreviousDir == ""
        Return
    ${EndIf}
    ${Log} "Replacing ${PRODUCT} $PreviousVersion in $PreviousDir."
    StrCpy $R7 "$PreviousDir\TaviskMobile.dll"
    Call RemoveUnchosenGauges
    Delete "${START_MENU}\*.lnk"
    Call RemoveFirewallRule
    ${If} $PreviousDir != $INSTDIR
    ${OrIfNot} ${SectionIsSelected} ${SecGauge}
        Delete "$PreviousDir\TaviskMobile.dll"
    ${EndIf}
    ${If} $PreviousDir != $INSTDIR
    ${OrIfNot} ${SectionIsSelected} ${SecUpdater}
        Delete "$PreviousDir\TaviskMobilePanelUpdater.exe"
    ${EndIf}
    ${If} $PreviousDir != $INSTDIR
    ${OrIfNot} ${SectionIsSelected} ${SecCdu}
        Delete "$PreviousDir\tavisk-cdu.exe"
    ${EndIf}
    ${If} $PreviousDir != $INSTDIR
        Delete "$PreviousDir\README.txt"
        Delete "$PreviousDir\uninstall.exe"
        RMDir "$PreviousDir"
    ${EndIf}
FunctionEnd

; ---------------------------------------------------------------------------------------------
; Start

Function .onInit
    SetShellVarContext all
    StrCpy $R9 "TaviskMobile-setup.log"
    Call LogStart
    ${Log} "${PRODUCT} ${VERSION} setup"
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
        Push "The setup needs administrator rights: start it again as an administrator."
        Call StopWithMessage
    ${EndIf}

    ReadRegStr $PreviousDir HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $PreviousVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    ${If} $PreviousVersion != ""
        ${Log} "Installed before: ${PRODUCT} $PreviousVersion in $PreviousDir"
        ${VersionCompare} $PreviousVersion ${VERSION} $0
        ${If} $0 == 1
            MessageBox MB_YESNO|MB_ICONQUESTION "${PRODUCT} $PreviousVersion, a newer version, \
                is installed. Replace it with ${VERSION}?" /SD IDYES IDYES +3
            SetErrorLevel 1
            Quit
        ${EndIf}
    ${EndIf}

    ClearErrors
    ReadRegDWORD $ReconnectBefore HKCU "${SETTINGS_KEY}" "Reconnect"
    ${If} ${Errors}
        StrCpy $ReconnectBefore ""
    ${ElseIf} $ReconnectBefore == 0
        !insertmacro UnselectSection ${SecReconnect}
    ${EndIf}

    InitPluginsDir
    File "/oname=${UPDATER_COPY}" "${FILES}\TaviskMobilePanelUpdater.exe"
    Call SimListInstalled
    Call SimListRecorded
    Call ReadComponents
    Call ReadOptions
FunctionEnd

Function un.onInit
    SetShellVarContext all
    StrCpy $R9 "TaviskMobile-uninstall.log"
    Call un.LogStart
    ${Log} "${PRODUCT} ${VERSION} uninstall"
FunctionEnd

; Says why the setup cannot start, and ends it with exit code 2: nothing was changed.
Function StopWithMessage
    Exch $0
    ${Log} "$0"
    ${Log} "Setup stopped; nothing was changed."
    MessageBox MB_OK|MB_ICONSTOP "$0" /SD IDOK
    SetErrorLevel 2
    Quit
FunctionEnd

; Stops the install from its first section, before anything was changed: exit code 2.
Function StopUnchanged
    ${Log} "Setup stopped; nothing was changed."
    SetErrorLevel 2
    Abort
FunctionEnd

; The gauge copies an earlier install placed, chosen again by default.
Function SimListRecorded
    ReadRegDWORD $5 HKLM "${UNINSTALL_KEY}" "GaugeFolders"
    IntOp $5 $5 + 0
    ${For} $6 1 $5
        ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "GaugeFolder$6"
        ${If} ${FileExists} "$R1\*.*"
            StrCpy $R2 1
            StrCpy $R3 1
            Call SimCheckFolder
            ${If} $0 == 0
                Call SimAddListing
            ${Else}
                StrCpy $R0 ""
                Call SimAdd
            ${EndIf}
        ${EndIf}
    ${Next}
FunctionEnd

; Nothing goes into any simulator (the gauge is not chosen).
Function SimChooseNone
    ReadINIStr $1 "${SIM_LIST}" list count
    IntOp $1 $1 + 0
    ${For} $2 1 $1
        WriteINIStr "${SIM_LIST}" $2 chosen 0
    ${Next}
FunctionEnd

; Selects the components named in the comma-separated list $R0 (gauge, updater, cdu); $R4 is the
; first unknown word, empty when every word is known.
Function SelectComponents
    !insertmacro UnselectSection ${SecGauge}
    !insertmacro UnselectSection ${SecUpdater}
    !insertmacro UnselectSection ${SecCdu}
    StrCpy $R4 ""
    StrCpy $1 1
    ${Do}
        ClearErrors
        ${WordFind} "$R0" "," "E+$1" $2
        ${If} ${Errors}
            ${IfThen} $1 == 1 ${|} StrCpy $2 $R0 ${|}
            ${IfThen} $1 > 1 ${|} ${ExitDo} ${|}
        ${EndIf}
        ${If} $2 == "gauge"
            !insertmacro SelectSection ${SecGauge}
        ${ElseIf} $2 == "updater"
            !insertmacro SelectSection ${SecUpdater}
        ${ElseIf} $2 == "cdu"
            !insertmacro SelectSection ${SecCdu}
        ${ElseIf} $2 != ""
            StrCpy $R4 $2
            ${ExitDo}
        ${EndIf}
        ${IfThen} $R0 == $2 ${|} ${ExitDo} ${|}
        IntOp $1 $1 + 1
    ${Loop}
FunctionEnd

; An upgrade offers the components installed before.
Function ReadComponents
    ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "Components"
    ${If} $R0 != ""
        Call SelectComponents
    ${EndIf}
FunctionEnd

; The command line's options (also shown as the pages' first choices):
;   /COMPONENTS=gauge,updater,cdu   the parts to install (default: all, or those installed before)
;   /SIMFOLDERS=DIR;DIR             the simulator folders that get the gauge (default: every
;                                   simulator found, and those an earlier install placed it in)
;   /RECONNECT=1|0                  the Reconnect setting (default: as set before, else 1)
;   /LOG=FILE                       the log (default: %TEMP%\TaviskMobile-setup.log)
Function ReadOptions
    ${CommandOption} "/COMPONENTS=" $R0
    ${IfNot} ${Errors}
        Call SelectComponents
        ${If} $R4 != ""
            Push "Unknown component $\"$R4$\" in /COMPONENTS= (gauge, updater, cdu)."
            Call StopWithMessage
        ${EndIf}
        ${Log} "Components asked for: $R0"
    ${EndIf}
    ${CommandOption} "/SIMFOLDERS=" $R6
    ${IfNot} ${Errors}
        Call SimChooseNone
        StrCpy $7 1
        ${Do}
            ClearErrors
            ${WordFind} "$R6" ";" "E+$7" $R1
            ${If} ${Errors}
                ${IfThen} $7 > 1 ${|} ${ExitDo} ${|}
                StrCpy $R1 $R6
            ${EndIf}
            ${If} $R1 != ""
                Call SimCheckFolder
                ${If} $0 != 0
                    Push "Not a simulator folder: $R1 ($R5)"
                    Call StopWithMessage
                ${EndIf}
                StrCpy $R2 1
                StrCpy $R3 0
                Call SimAddListing
                ${Log} "Simulator folder asked for: $R1"
            ${EndIf}
            ${IfThen} $R1 == $R6 ${|} ${ExitDo} ${|}
            IntOp $7 $7 + 1
        ${Loop}
    ${EndIf}
    ${CommandOption} "/RECONNECT=" $R0
    ${IfNot} ${Errors}
        ${If} $R0 == 1
            !insertmacro SelectSection ${SecReconnect}
        ${ElseIf} $R0 == 0
            !insertmacro UnselectSection ${SecReconnect}
        ${Else}
            Push "/RECONNECT= takes 1 or 0, not $\"$R0$\"."
            Call StopWithMessage
        ${EndIf}
    ${EndIf}
FunctionEnd

Function ComponentsLeave
    ${IfNot} ${SectionIsSelected} ${SecGauge}
    ${AndIfNot} ${SectionIsSelected} ${SecUpdater}
    ${AndIfNot} ${SectionIsSelected} ${SecCdu}
        MessageBox MB_OK|MB_ICONEXCLAMATION "Choose at least one part to install."
        Abort
    ${EndIf}
FunctionEnd

Function FinishShow
    ${IfNot} ${SectionIsSelected} ${SecUpdater}
        SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
        ShowWindow $mui.FinishPage.Run ${SW_HIDE}
    ${EndIf}
FunctionEnd

; ---------------------------------------------------------------------------------------------
; Pieces of the install

; $R4: "1" when the file $R3 exists and cannot be opened for writing (a program that runs).
Function FileInUse
    StrCpy $R4 0
    ${If} ${FileExists} "$R3"
        ClearErrors
        FileOpen $0 "$R3" a
        ${If} ${Errors}
            StrCpy $R4 1
        ${Else}
            FileClose $0
        ${EndIf}
    ${EndIf}
FunctionEnd

; The program files this install replaces or removes are not in use, and the program folder can
; be written. Retried, or the setup stops with nothing changed.
Function CheckProgramFiles
  retry:
    ${ForEach} $1 1 2 + 1
        ${If} $1 == 1
            StrCpy $2 $INSTDIR
        ${Else}
            StrCpy $2 $PreviousDir
        ${EndIf}
        ${If} $2 != ""
            ${ForEach} $3 1 3 + 1
                ${If} $3 == 1
                    StrCpy $R3 "$2\TaviskMobilePanelUpdater.exe"
                ${ElseIf} $3 == 2
                    StrCpy $R3 "$2\tavisk-cdu.exe"
                ${Else}
                    StrCpy $R3 "$2\TaviskMobile.dll"
                ${EndIf}
                Call FileInUse
                ${If} $R4 == 1
                    ${Log} "In use: $R3"
                    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$R3 is in use.$\n$\nClose the \
                        tablet CDU and the panel updater, then press Retry. Cancel stops the \
                        setup; nothing has been changed." /SD IDCANCEL IDRETRY retry
                    Call StopUnchanged
                ${EndIf}
            ${Next}
        ${EndIf}
    ${Next}
    StrCpy $1 0
    ${IfNot} ${FileExists} "$INSTDIR\*.*"
        StrCpy $1 1
    ${EndIf}
    ClearErrors
    CreateDirectory "$INSTDIR"
    FileOpen $0 "$INSTDIR\TaviskMobile.setup-check" w
    ${If} ${Errors}
        ${IfThen} $1 == 1 ${|} RMDir "$INSTDIR" ${|}
        ${Log} "The program folder cannot be written: $INSTDIR"
        MessageBox MB_OK|MB_ICONSTOP "The program folder cannot be written: $INSTDIR" /SD IDOK
        Call StopUnchanged
    ${EndIf}
    FileClose $0
    Delete "$INSTDIR\TaviskMobile.setup-check"
FunctionEnd

; Sets "run as administrator" on the shortcut whose path is on the stack (the link flag
; 0x2000, in the byte at offset 0x15 of the file).
Function RunAsAdministrator
    Exch $0
    Push $1
    Push $2
    ClearErrors
    FileOpen $1 $0 a
    ${IfNot} ${Errors}
        FileSeek $1 0x15 SET
        FileReadByte $1 $2
        IntOp $2 $2 | 0x20
        FileSeek $1 0x15 SET
        FileWriteByte $1 $2
        FileClose $1
    ${EndIf}
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; Inbound TCP for tavisk-cdu.exe on private networks only, so that Windows does not ask and a
; public network stays closed. A firewall that refuses or ignores it does not stop the setup.
Function AddFirewallRule
    StrCpy $1 'advfirewall firewall add rule name="${FIREWALL_RULE}" dir=in action=allow \
        program="$INSTDIR\tavisk-cdu.exe" protocol=TCP profile=private enable=yes'
    ${Log} "Firewall: netsh $1"
    nsExec::ExecToStack '"$SYSDIR\netsh.exe" $1'
    Pop $0
    Pop $2
    ${If} $0 != 0
        ${Log} "Firewall: the rule could not be added (netsh: $0 $2). Windows asks the first \
            time a tablet connects: allow private networks only."
        Return
    ${EndIf}
    nsExec::ExecToStack '"$SYSDIR\netsh.exe" advfirewall firewall show rule \
        name="${FIREWALL_RULE}"'
    Pop $0
    Pop $2
    ${StrStr} $3 "$2" "${FIREWALL_RULE}"
    ${If} $3 == ""
    ${OrIf} $0 != 0
        ${Log} "Firewall: netsh took the rule but does not show it (a firewall that does \
            nothing, as under Wine). Windows asks the first time a tablet connects: allow \
            private networks only."
    ${Else}
        ${Log} "Firewall: tavisk-cdu.exe may accept TCP connections on private networks."
    ${EndIf}
FunctionEnd

!macro REMOVE_FIREWALL_RULE UN
Function ${UN}RemoveFirewallRule
    nsExec::ExecToStack '"$SYSDIR\netsh.exe" advfirewall firewall delete rule \
        name="${FIREWALL_RULE}"'
    Pop $0
    Pop $1
    ${Log} "Firewall: netsh advfirewall firewall delete rule name=$\"${FIREWALL_RULE}$\" ($0)"
FunctionEnd
!macroend
!insertmacro REMOVE_FIREWALL_RULE ""
!insertmacro REMOVE_FIREWALL_RULE "un."

Function WriteInstalledProgramsEntry
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\uninstall.exe,0"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
    ; what the uninstaller and the next install read
    StrCpy $0 ""
    ${If} ${SectionIsSelected} ${SecGauge}
        StrCpy $0 "$0,gauge"
    ${EndIf}
    ${If} ${SectionIsSelected} ${SecUpdater}
        StrCpy $0 "$0,updater"
    ${EndIf}
    ${If} ${SectionIsSelected} ${SecCdu}
        StrCpy $0 "$0,cdu"
    ${EndIf}
    StrCpy $0 $0 "" 1
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Components" "$0"
    ReadRegDWORD $5 HKLM "${UNINSTALL_KEY}" "GaugeFolders"
    IntOp $5 $5 + 0
    ${For} $6 1 $5
        DeleteRegValue HKLM "${UNINSTALL_KEY}" "GaugeFolder$6"
    ${Next}
    StrCpy $4 0
    ReadINIStr $5 "${SIM_LIST}" list count
    IntOp $5 $5 + 0
    ${For} $6 1 $5
        ReadINIStr $0 "${SIM_LIST}" $6 placed
        ${If} $0 == 1
            IntOp $4 $4 + 1
            ReadINIStr $0 "${SIM_LIST}" $6 folder
            WriteRegStr HKLM "${UNINSTALL_KEY}" "GaugeFolder$4" "$0"
        ${EndIf}
    ${Next}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "GaugeFolders" $4
    ${Log} "Installed programs: ${PRODUCT} ${VERSION}, ${PUBLISHER}, $INSTDIR"
FunctionEnd

; ---------------------------------------------------------------------------------------------
; Uninstall

Section "Uninstall"
  retry:
    ${ForEach} $3 1 2 + 1
        ${If} $3 == 1
            StrCpy $R3 "$INSTDIR\TaviskMobilePanelUpdater.exe"
        ${Else}
            StrCpy $R3 "$INSTDIR\tavisk-cdu.exe"
        ${EndIf}
        StrCpy $R4 0
        ${If} ${FileExists} "$R3"
            ClearErrors
            FileOpen $0 "$R3" a
            ${If} ${Errors}
                ${Log} "In use: $R3"
                MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$R3 is in use.$\n$\nClose the \
                    tablet CDU and the panel updater, then press Retry. Cancel stops; nothing \
                    has been removed." /SD IDCANCEL IDRETRY retry
                ${Log} "Uninstall stopped; nothing was removed."
                SetErrorLevel 2
                Abort
            ${EndIf}
            FileClose $0
        ${EndIf}
    ${Next}

    ReadRegDWORD $5 HKLM "${UNINSTALL_KEY}" "GaugeFolders"
    IntOp $5 $5 + 0
    ${For} $6 1 $5
        ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "GaugeFolder$6"
        StrCpy $R2 "$R1\Gauges\TaviskMobile.dll"
        Push "$INSTDIR\TaviskMobile.dll"
        Push $R2
        Call un.FilesEqual
        Pop $0
        ${If} $0 != 1
            ${If} ${FileExists} $R2
                ${Log} "Left: $R2, not the copy this setup placed."
            ${EndIf}
            ${Continue}
        ${EndIf}
      again:
        ClearErrors
        Delete $R2
        ${If} ${Errors}
            ${Log} "Could not remove $R2: is the simulator running?"
            MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$R2 could not be removed: is the \
                simulator running?$\n$\nRetry: try again (close the simulator first).$\n\
                Cancel: leave it." /SD IDCANCEL IDRETRY again
            SetErrorLevel 3
        ${Else}
            ${Log} "Removed: $R2"
        ${EndIf}
    ${Next}

    !insertmacro TABLET_CDU_ENTRIES DELETE_CDU_ENTRY
    Delete "${UPDATER_ENTRY}"
    RMDir "${START_MENU}"
    ${Log} "Removed the Start-menu entries."
    Call un.RemoveFirewallRule

    Delete "$INSTDIR\TaviskMobile.dll"
    Delete "$INSTDIR\TaviskMobilePanelUpdater.exe"
    Delete "$INSTDIR\tavisk-cdu.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ${Log} "Removed the program folder $INSTDIR."
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${Log} "Removed the installed-programs entry. Done."
SectionEnd
