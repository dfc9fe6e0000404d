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
Var RestartRemoves   ; 1 when a file is removed only when Windows restarts
Var FinishText       ; what the finish page says: what was done, and what was not
Var SettingsKept     ; the pilot's settings that were to be removed and could not be
Var WelcomeText      ; the first page: what "Install" installs, and where
Var ShowOptions      ; 1 once "Options..." was chosen: the parts, folder and simulators pages

!include "options.nsh"
!include "log.nsh"
!include "entries.nsh"
!include "files_equal.nsh"
!insertmacro LOG_FUNCTIONS ""
!insertmacro LOG_FUNCTIONS "un."
!insertmacro FILES_EQUAL_FUNCTION ""
!insertmacro FILES_EQUAL_FUNCTION "un."
!insertmacro REMOVE_AT_RESTART_FUNCTION ""
!insertmacro REMOVE_AT_RESTART_FUNCTION "un."

; ---------------------------------------------------------------------------------------------
; Pages

!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING
!define MUI_CUSTOMFUNCTION_ABORT Cancelled
!define MUI_CUSTOMFUNCTION_UNABORT un.Cancelled
; A file Windows removes when it restarts is said on the finish page; the page asks no restart.
!define MUI_FINISHPAGE_NOREBOOTSUPPORT
!define MUI_COMPONENTSPAGE_SMALLDESC

; The first page installs with the choices it names ("Install"); "Options..." shows the parts,
; the program folder and the simulators first. A pilot keeping the defaults clicks once here.
!define MUI_WELCOMEPAGE_TEXT "$WelcomeText"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW WelcomeShow
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE OptionsOnly
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE ComponentsLeave
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_PRE OptionsOnly
!insertmacro MUI_PAGE_DIRECTORY
Page custom SimulatorsPage SimulatorsPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_TEXT "$FinishText"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION RunUpdater
!define MUI_FINISHPAGE_RUN_TEXT "Add the gauge to an aircraft now (panel updater)"
; and the tablet CDU for tablets, as its Start-menu entry starts it: the pairing page opens
!define MUI_FINISHPAGE_SHOWREADME ""
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION StartTabletCdu
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Start the tablet CDU for tablets (pairing page)"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShow
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_TEXT_TOP "The program files, the Start-menu entries, the firewall rule \
    and the gauge copies this setup placed are removed. Your settings and the key of the \
    paired tablets stay unless you tick the box: tablets paired now stay paired after a new \
    install."
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "${PRODUCT} is removed"
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_TEXT "$FinishText"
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
    Call CreateUpdaterEntries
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
        ; written in "-Finish", ticked or not
    SectionEnd
SectionGroupEnd

Section "-Finish"
    Call WriteReconnect
    SetOutPath "$INSTDIR"
    File "${FILES}\README.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    Call WriteInstalledProgramsEntry
    Call WriteFinishText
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
    ${If} ${FileExists} "${START_MENU}\*.lnk"
        ${Log} "Could not remove every Start-menu entry of the earlier install from \
            ${START_MENU}."
        SetErrorLevel 3
    ${EndIf}
    Call RemoveFirewallRule
    ${If} $PreviousDir != $INSTDIR
    ${OrIfNot} ${SectionIsSelected} ${SecGauge}
        Push "$PreviousDir\TaviskMobile.dll"
        Call RemoveEarlierFile
    ${EndIf}
    ${If} $PreviousDir != $INSTDIR
    ${OrIfNot} ${SectionIsSelected} ${SecUpdater}
        Push "$PreviousDir\TaviskMobilePanelUpdater.exe"
        Call RemoveEarlierFile
    ${EndIf}
    ${If} $PreviousDir != $INSTDIR
    ${OrIfNot} ${SectionIsSelected} ${SecCdu}
        Push "$PreviousDir\tavisk-cdu.exe"
        Call RemoveEarlierFile
    ${EndIf}
    ${If} $PreviousDir != $INSTDIR
        Push "$PreviousDir\README.txt"
        Call RemoveEarlierFile
        Push "$PreviousDir\uninstall.exe"
        Call RemoveEarlierFile
        RMDir "$PreviousDir"
        ${If} ${FileExists} "$PreviousDir\*.*"
            ${Log} "The earlier program folder $PreviousDir stays: not everything in it could \
                be removed."
        ${EndIf}
    ${EndIf}
FunctionEnd

; Removes the earlier install's file on the stack, if it is there, and says what came of it.
Function RemoveEarlierFile
    Exch $0
    ${If} ${FileExists} $0
        Delete $0
        ${If} ${FileExists} $0
            ${Log} "Could not remove $0."
            SetErrorLevel 3
        ${Else}
            ${Log} "Removed: $0"
        ${EndIf}
    ${EndIf}
    Pop $0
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

    ; the pilot's choice of an earlier run is shown again
    ClearErrors
    ReadRegDWORD $0 HKCU "${SETTINGS_KEY}" "Reconnect"
    ${IfNot} ${Errors}
    ${AndIf} $0 == 0
        !insertmacro UnselectSection ${SecReconnect}
    ${EndIf}

    InitPluginsDir
    ; The list in UTF-16 (its mark first), so that the INI calls keep a folder in any alphabet.
    FileOpen $0 "${SIM_LIST}" w
    FileWriteUTF16LE /BOM $0 ""
    FileClose $0
    File "/oname=${UPDATER_COPY}" "${FILES}\TaviskMobilePanelUpdater.exe"
    Call SimListInstalled
    Call SimListRecorded
    Call ReadComponents
    Call ReadOptions
    Call WriteWelcomeText
FunctionEnd

; Cancel is offered only before the files are installed (and removed).
Function Cancelled
    ${Log} "Cancelled by the pilot; nothing was changed."
FunctionEnd

Function un.Cancelled
    ${Log} "Cancelled by the pilot; nothing was removed."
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

; What the first page's "Install" does: the parts, and the simulators that get the gauge.
Function WriteWelcomeText
    StrCpy $WelcomeText "This installs ${PRODUCT} ${VERSION}: the gauge that lets a phone or a \
        tablet be the CDU of your aircraft, the panel updater that adds it to an aircraft, and \
        the tablet CDU."
    StrCpy $1 ""
    ReadINIStr $5 "${SIM_LIST}" list count
    IntOp $5 $5 + 0
    ${For} $6 1 $5
        ReadINIStr $0 "${SIM_LIST}" $6 chosen
        ReadINIStr $2 "${SIM_LIST}" $6 name
        ReadINIStr $3 "${SIM_LIST}" $6 folder
        ${IfThen} $2 == "" ${|} StrCpy $2 "Gauges" ${|}
        ${If} $0 == 1
            StrCpy $1 "$1$\r$\n    $2: $3"
        ${EndIf}
    ${Next}
    ${If} $1 == ""
        StrCpy $WelcomeText "$WelcomeText$\r$\n$\r$\nNo simulator was found: choose Options... \
            to add its folder."
    ${Else}
        StrCpy $WelcomeText "$WelcomeText$\r$\n$\r$\nThe gauge goes into:$1"
    ${EndIf}
    StrCpy $WelcomeText "$WelcomeText$\r$\n$\r$\nClose the simulator, then press Install. \
        Options... chooses the parts, the program folder and the simulators."
FunctionEnd

Function WelcomeShow
    GetDlgItem $0 $HWNDPARENT 1
    SendMessage $0 ${WM_SETTEXT} 0 "STR:&Install"
    ${NSD_CreateButton} 120u -18u 80u 14u "&Options..."
    Pop $0
    ${NSD_OnClick} $0 ChooseOptions
FunctionEnd

Function ChooseOptions
    Pop $0
    StrCpy $ShowOptions 1
    ; on to the next page, as the Next button does
    SendMessage $HWNDPARENT ${WM_COMMAND} 1 0
FunctionEnd

; The parts, folder and simulators pages show only after "Options...".
Function OptionsOnly
    ${If} $ShowOptions != 1
        Abort
    ${EndIf}
FunctionEnd

Function FinishShow
    ${IfNot} ${SectionIsSelected} ${SecUpdater}
        SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
        ShowWindow $mui.FinishPage.Run ${SW_HIDE}
    ${EndIf}
    ${IfNot} ${SectionIsSelected} ${SecCdu}
        SendMessage $mui.FinishPage.ShowReadme ${BM_SETCHECK} ${BST_UNCHECKED} 0
        ShowWindow $mui.FinishPage.ShowReadme ${SW_HIDE}
    ${EndIf}
FunctionEnd

; The finish page's second box: the tablet CDU for tablets, as its Start-menu entry starts it.
Function StartTabletCdu
    StrCpy $0 "${START_MENU}\Tablet CDU - tablets on the home network.lnk"
    ClearErrors
    ExecShell "" "$0"
    ${If} ${Errors}
        ${Log} "The tablet CDU could not be started."
        MessageBox MB_OK|MB_ICONEXCLAMATION "The tablet CDU could not be started: start \
            $\"Tablet CDU - tablets on the home network$\" from the Start menu (Tavisk Mobile)."
    ${Else}
        ${Log} "Started: Tablet CDU - tablets on the home network"
    ${EndIf}
FunctionEnd

; ---------------------------------------------------------------------------------------------
; Pieces of the install

; The Reconnect setting, ticked (1) or not (0): written either way, so that the next run shows
; the pilot's choice again.
Function WriteReconnect
    StrCpy $0 0
    ${If} ${SectionIsSelected} ${SecReconnect}
        StrCpy $0 1
    ${EndIf}
    ClearErrors
    WriteRegDWORD HKCU "${SETTINGS_KEY}" "Reconnect" $0
    ReadRegDWORD $1 HKCU "${SETTINGS_KEY}" "Reconnect"
    ${If} ${Errors}
    ${OrIf} $1 != $0
        ${Log} "The setting HKEY_CURRENT_USER\${SETTINGS_KEY} Reconnect = $0 could not be \
            written."
        SetErrorLevel 3
    ${Else}
        ${Log} "Setting: HKEY_CURRENT_USER\${SETTINGS_KEY} Reconnect = $0"
    ${EndIf}
FunctionEnd

; The finish page: installed, each simulator left out and why, and what comes next.
Function WriteFinishText
    StrCpy $FinishText "${PRODUCT} is installed."
    StrCpy $2 ""
    ReadINIStr $5 "${SIM_LIST}" list count
    IntOp $5 $5 + 0
    ${For} $6 1 $5
        ReadINIStr $0 "${SIM_LIST}" $6 why
        ReadINIStr $1 "${SIM_LIST}" $6 name
        ReadINIStr $3 "${SIM_LIST}" $6 folder
        ReadINIStr $4 "${SIM_LIST}" $6 kept
        ${IfThen} $1 == "" ${|} StrCpy $1 "Gauges" ${|}
        ${If} $0 != ""
            StrCpy $2 "$2$\r$\nLeft out: $1 ($3): $0."
            ${If} $4 == 1
                StrCpy $2 "$2 The gauge placed there before stays."
            ${EndIf}
        ${ElseIf} $4 == 1
            StrCpy $2 "$2$\r$\nNo longer chosen: $1 ($3): its gauge is in use and is removed \
                when Windows restarts."
        ${EndIf}
    ${Next}
    ${If} $2 != ""
        StrCpy $FinishText "$FinishText$\r$\n$2"
        ${Log} "Finish page:$2"
    ${EndIf}
    ${If} ${SectionIsSelected} ${SecGauge}
        StrCpy $R0 1
        Call PlacedSimulator
        ${If} $R5 == 0
            StrCpy $FinishText "$FinishText$\r$\n$\r$\nThe gauge went into no simulator: copy \
                TaviskMobile.dll from $INSTDIR into the simulator's Gauges folder."
        ${EndIf}
    ${EndIf}
    StrCpy $FinishText "$FinishText$\r$\n$\r$\nNext, add the gauge to an aircraft with the \
        panel updater, load that aircraft in the simulator, and fly with the Tavisk Mobile \
        phone app, or with a tablet CDU from the Start menu."
FunctionEnd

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
        ReadINIStr $1 "${SIM_LIST}" $6 kept
        ${If} $0 == 1
        ${OrIf} $1 == 1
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

Section "-un.Remove" UnSecRemove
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
                StrCpy $FinishText "$FinishText$\r$\n- $R2: not the copy the setup placed"
            ${EndIf}
            ${Continue}
        ${EndIf}
      again:
        ClearErrors
        Delete $R2
        ${If} ${Errors}
        ${OrIf} ${FileExists} $R2
            ${Log} "Could not remove $R2: is the simulator running?"
            MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$R2 could not be removed: is the \
                simulator running?$\n$\nRetry: try again (close the simulator first).$\n\
                Cancel: Windows removes it when it restarts." /SD IDCANCEL IDRETRY again
            Push $R2
            Call un.RemoveAtRestart
            Pop $0
            ${If} $0 == 1
                ${Log} "Windows removes $R2 when it restarts."
                StrCpy $FinishText "$FinishText$\r$\n- $R2: in use; Windows removes it when it \
                    restarts"
            ${Else}
                ${Log} "Left: $R2 (in use); delete it once the simulator is closed."
                StrCpy $FinishText "$FinishText$\r$\n- $R2: in use; delete it once the \
                    simulator is closed"
            ${EndIf}
            SetErrorLevel 3
        ${Else}
            ${Log} "Removed: $R2"
        ${EndIf}
    ${Next}

    !insertmacro TABLET_CDU_ENTRIES DELETE_CDU_ENTRY
    Delete "${START_MENU}\Tavisk Mobile Panel Updater*.lnk"
    RMDir "${START_MENU}"
    ${If} ${FileExists} "${START_MENU}\*.*"
        ${Log} "The Start-menu folder ${START_MENU} stays: not everything in it could be removed."
        StrCpy $FinishText "$FinishText$\r$\n- ${START_MENU}"
        SetErrorLevel 3
    ${Else}
        ${Log} "Removed the Start-menu entries."
    ${EndIf}
    Call un.RemoveFirewallRule

    ${ForEach} $3 1 5 + 1
        ${If} $3 == 1
            StrCpy $R2 "$INSTDIR\TaviskMobile.dll"
        ${ElseIf} $3 == 2
            StrCpy $R2 "$INSTDIR\TaviskMobilePanelUpdater.exe"
        ${ElseIf} $3 == 3
            StrCpy $R2 "$INSTDIR\tavisk-cdu.exe"
        ${ElseIf} $3 == 4
            StrCpy $R2 "$INSTDIR\README.txt"
        ${Else}
            StrCpy $R2 "$INSTDIR\uninstall.exe"
        ${EndIf}
        Delete $R2
        ${If} ${FileExists} $R2
            Push $R2
            Call un.RemoveAtRestart
            Pop $0
            ${If} $0 == 1
                ${Log} "Could not remove $R2; Windows removes it when it restarts."
            ${Else}
                ${Log} "Could not remove $R2."
            ${EndIf}
        ${EndIf}
    ${Next}
    RMDir "$INSTDIR"
    ${If} ${FileExists} "$INSTDIR\*.*"
        ${If} $RestartRemoves == 1
            RMDir /REBOOTOK "$INSTDIR"
        ${EndIf}
        ${Log} "The program folder $INSTDIR stays: not everything in it could be removed."
        StrCpy $FinishText "$FinishText$\r$\n- $INSTDIR"
        SetErrorLevel 3
    ${Else}
        ${Log} "Removed the program folder $INSTDIR."
    ${EndIf}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ClearErrors
    EnumRegValue $0 HKLM "${UNINSTALL_KEY}" 0
    ${If} ${Errors}
        ${Log} "Removed the installed-programs entry."
    ${Else}
        ${Log} "The installed-programs entry could not be removed."
        SetErrorLevel 3
    ${EndIf}
SectionEnd

; The pilot's own: the gauge's settings, the panel updater's, and the key of the paired tablets.
; Kept unless asked for: tablets paired before stay paired after a new install.
Section /o "un.Also remove my settings and paired tablets" UnSecSettings
    SetShellVarContext current
    StrCpy $SettingsKept ""
    ${ForEach} $3 1 2 + 1
        ${If} $3 == 1
            StrCpy $R2 "$APPDATA\TaviskMobile\pairing.key"
        ${Else}
            StrCpy $R2 "$APPDATA\PanelUpdater.cfg"
        ${EndIf}
        ${If} ${FileExists} $R2
            Delete $R2
            ${If} ${FileExists} $R2
                ${Log} "Could not remove $R2."
                StrCpy $SettingsKept "$SettingsKept$\r$\n- $R2"
                SetErrorLevel 3
            ${Else}
                ${Log} "Removed: $R2"
            ${EndIf}
        ${EndIf}
    ${Next}
    RMDir "$APPDATA\TaviskMobile"
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKCU "SOFTWARE\Orrimel\TaviskMobile"
    DeleteRegKey /ifempty HKCU "SOFTWARE\Orrimel"
    ClearErrors
    EnumRegValue $0 HKCU "${SETTINGS_KEY}" 0
    ${If} ${Errors}
        ${Log} "Removed the settings HKEY_CURRENT_USER\${SETTINGS_KEY}."
    ${Else}
        ${Log} "Could not remove the settings HKEY_CURRENT_USER\${SETTINGS_KEY}."
        StrCpy $SettingsKept "$SettingsKept$\r$\n- HKEY_CURRENT_USER\${SETTINGS_KEY}"
        SetErrorLevel 3
    ${EndIf}
    SetShellVarContext all
SectionEnd

Section "-un.Finish"
    Call un.WriteFinishText
    ${Log} "Done."
SectionEnd

; After the sections: it selects the settings section by its number.
Function un.onInit
    SetShellVarContext all
    StrCpy $R9 "TaviskMobile-uninstall.log"
    Call un.LogStart
    ${Log} "${PRODUCT} ${VERSION} uninstall"
    ; /REMOVESETTINGS=1: also the pilot's settings and the key of the paired tablets
    ${CommandOption} "/REMOVESETTINGS=" $0
    ${IfNot} ${Errors}
        ${If} $0 == 1
            !insertmacro SelectSection ${UnSecSettings}
        ${ElseIf} $0 != 0
            ${Log} "/REMOVESETTINGS= takes 1 or 0, not $\"$0$\". Uninstall stopped; nothing \
                was removed."
            MessageBox MB_OK|MB_ICONSTOP "/REMOVESETTINGS= takes 1 or 0, not $\"$0$\"." /SD IDOK
            SetErrorLevel 2
            Quit
        ${EndIf}
    ${EndIf}
FunctionEnd

; The finish page: what is gone, what stays and why, and the pilot's settings.
Function un.WriteFinishText
    ${If} $FinishText == ""
        StrCpy $0 "The program folder, the Start-menu entries and the gauge copies this setup \
            placed are gone."
    ${Else}
        StrCpy $0 "Removed, but these stay:$FinishText"
    ${EndIf}
    ${If} ${SectionIsSelected} ${UnSecSettings}
        ${If} $SettingsKept == ""
            StrCpy $0 "$0$\r$\n$\r$\nYour settings and the key of the paired tablets are gone."
        ${Else}
            StrCpy $0 "$0$\r$\n$\r$\nOf your settings, these could not be removed:$SettingsKept"
        ${EndIf}
    ${Else}
        SetShellVarContext current
        StrCpy $1 ""
        ${If} ${FileExists} "$APPDATA\TaviskMobile\pairing.key"
            StrCpy $1 "$1$\r$\n- the paired tablets: $APPDATA\TaviskMobile\pairing.key"
        ${EndIf}
        ${If} ${FileExists} "$APPDATA\PanelUpdater.cfg"
            StrCpy $1 "$1$\r$\n- the panel updater's folders: $APPDATA\PanelUpdater.cfg"
        ${EndIf}
        ClearErrors
        EnumRegValue $2 HKCU "${SETTINGS_KEY}" 0
        ${IfNot} ${Errors}
            StrCpy $1 "$1$\r$\n- the gauge's settings: HKEY_CURRENT_USER\${SETTINGS_KEY}"
        ${EndIf}
        SetShellVarContext all
        ${If} $1 != ""
            ${Log} "Kept, as chosen: the settings and paired tablets.$1"
            StrCpy $0 "$0$\r$\n$\r$\nKept, as you chose:$1"
        ${EndIf}
    ${EndIf}
    StrCpy $FinishText "$0$\r$\n$\r$\nAircraft you added the gauge to still name it in their \
        panel.cfg (TaviskMobile!AirbusZADOveriz or BoeingZADOveriz): delete that line, or put \
        panel.bak back."
FunctionEnd
