; The simulators that get the gauge. Which simulators exist and where comes from one place, the
; panel updater: the setup program runs its read-only listing (--simulators: the installed
; simulators; with --sim-folder: the check of a folder; UTF-16 on a pipe, which nsExec
; recognises, so a folder in any alphabet comes through) and keeps what it learns in an INI file:
; [list] count=N, and per entry [N] name, folder, chosen (gets the gauge), recorded (an earlier
; install placed it there), placed (this install did), kept (a copy that could not be removed
; and stays recorded), why (the reason it was left out; empty when it was not), control (the
; page's check box).

!define UPDATER_COPY "$PLUGINSDIR\TaviskMobilePanelUpdater.exe"
!define SIM_LIST "$PLUGINSDIR\simulators.ini"
!define SIM_LIST_MAX 7  ; as many as the page shows

Var SimDialog
Var SimNoneLabel
Var SimAddButton

; Adds the entry $R0 name, $R1 folder, chosen $R2 (0/1), recorded $R3 (0/1); a folder already
; listed (compared ignoring case) takes the flags that are set. $R4 is "full" when there is no room.
Function SimAdd
    Push $0
    Push $1
    Push $2
    StrCpy $R4 ""
    ReadINIStr $0 "${SIM_LIST}" list count
    IntOp $0 $0 + 0
    ${For} $1 1 $0
        ReadINIStr $2 "${SIM_LIST}" $1 folder
        ${If} $2 == $R1
            ${IfThen} $R2 == 1 ${|} WriteINIStr "${SIM_LIST}" $1 chosen 1 ${|}
            ${IfThen} $R3 == 1 ${|} WriteINIStr "${SIM_LIST}" $1 recorded 1 ${|}
            ReadINIStr $2 "${SIM_LIST}" $1 name
            ${If} $2 == ""
                WriteINIStr "${SIM_LIST}" $1 name $R0
            ${EndIf}
            Goto done
        ${EndIf}
    ${Next}
    ${If} $0 >= ${SIM_LIST_MAX}
        StrCpy $R4 full
        Goto done
    ${EndIf}
    IntOp $0 $0 + 1
    WriteINIStr "${SIM_LIST}" list count $0
    WriteINIStr "${SIM_LIST}" $0 name $R0
    WriteINIStr "${SIM_LIST}" $0 folder $R1
    WriteINIStr "${SIM_LIST}" $0 chosen $R2
    WriteINIStr "${SIM_LIST}" $0 recorded $R3
    WriteINIStr "${SIM_LIST}" $0 placed 0
  done:
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; Adds every line "NAME<tab>FOLDER" of the listing in $R5, with the flags $R2 and $R3.
Function SimAddListing
    Push $4
    Push $5
    Push $6
    Push $7
    Push $R0
    Push $R1
    StrCpy $4 $R5
    ${Do}
        ${IfThen} $4 == "" ${|} ${ExitDo} ${|}
        ; the line: up to the next line feed
        StrLen $6 $4
        StrCpy $5 0
        ${Do}
            ${IfThen} $5 >= $6 ${|} ${ExitDo} ${|}
            StrCpy $7 $4 1 $5
            ${IfThen} $7 == "$\n" ${|} ${ExitDo} ${|}
            IntOp $5 $5 + 1
        ${Loop}
        StrCpy $7 $4 $5
        IntOp $5 $5 + 1
        StrCpy $4 $4 "" $5
        StrCpy $5 $7 1 -1
        ${IfThen} $5 == "$\r" ${|} StrCpy $7 $7 -1 ${|}
        ; name and folder: either side of the tab
        StrLen $6 $7
        StrCpy $5 0
        ${Do}
            ${IfThen} $5 >= $6 ${|} ${ExitDo} ${|}
            StrCpy $R0 $7 1 $5
            ${IfThen} $R0 == "$\t" ${|} ${ExitDo} ${|}
            IntOp $5 $5 + 1
        ${Loop}
        ${If} $5 < $6
            StrCpy $R0 $7 $5
            IntOp $5 $5 + 1
            StrCpy $R1 $7 "" $5
            Call SimAdd
        ${EndIf}
    ${Loop}
    Pop $R1
    Pop $R0
    Pop $7
    Pop $6
    Pop $5
    Pop $4
FunctionEnd

; nsExec reads the listing's UTF-16 by its mark, and keeps the mark: off with it.
Function DropTextMark
    Push $1
    StrCpy $1 $R5 1
    ${If} $1 == "${U+FEFF}"
        StrCpy $R5 $R5 "" 1
    ${EndIf}
    Pop $1
FunctionEnd

; The simulators the panel updater finds on this computer, all chosen.
Function SimListInstalled
    nsExec::ExecToStack '"${UPDATER_COPY}" --simulators'
    Pop $0
    Pop $R5
    Call DropTextMark
    ${If} $0 == 0
        ${Log} "Simulators found (name, folder):$\r$\n$R5"
        StrCpy $R2 1
        StrCpy $R3 0
        Call SimAddListing
    ${Else}
        ${Log} "No simulator found by the panel updater's listing ($0)."
    ${EndIf}
FunctionEnd

; Checks the folder $R1 with the panel updater: $R5 is its listing line(s), $0 is 0 when the
; folder holds a simulator it knows, else $R5 says why.
Function SimCheckFolder
    nsExec::ExecToStack '"${UPDATER_COPY}" --simulators --sim-folder "$R1"'
    Pop $0
    Pop $R5
    Call DropTextMark
FunctionEnd

; The page: one check box per simulator, and a button that adds a folder.
Function SimulatorsPage
    ${IfNot} ${SectionIsSelected} ${SecGauge}
    ${OrIf} $ShowOptions != 1
        Abort
    ${EndIf}
    !insertmacro MUI_HEADER_TEXT "Simulators" "Choose the simulators that get the gauge."
    nsDialogs::Create 1018
    Pop $SimDialog
    ${NSD_CreateLabel} 0 0 100% 22u "The gauge, TaviskMobile.dll, goes into the Gauges folder of \
        each simulator checked below. The panel updater then adds it to an aircraft."
    Pop $0
    ${NSD_CreateLabel} 0 26u 100% 30u "No simulator the panel updater knows (FS2004, FSX, P3D) \
        was found. Add its folder with the button below: the folder that holds fs9.exe, fsx.exe \
        or Prepar3D.exe."
    Pop $SimNoneLabel
    ReadINIStr $1 "${SIM_LIST}" list count
    IntOp $1 $1 + 0
    ${For} $2 1 $1
        Push $2
        Call SimCreateBox
    ${Next}
    ${If} $1 > 0
        ShowWindow $SimNoneLabel ${SW_HIDE}
    ${EndIf}
    ${NSD_CreateButton} 0 -15u 45% 15u "&Add a simulator folder..."
    Pop $SimAddButton
    ${NSD_OnClick} $SimAddButton SimBrowse
    nsDialogs::Show
FunctionEnd

; Creates the check box of the entry whose number is on the stack.
Function SimCreateBox
    Exch $3
    Push $4
    Push $5
    Push $6
    IntOp $4 $3 - 1
    IntOp $4 $4 * 14
    IntOp $4 $4 + 26
    ReadINIStr $5 "${SIM_LIST}" $3 name
    ReadINIStr $6 "${SIM_LIST}" $3 folder
    ${If} $5 == ""
        StrCpy $5 "Gauges placed by the earlier install"
    ${EndIf}
    ${NSD_CreateCheckbox} 0 $4u 100% 12u "$5:  $6"
    Pop $4
    ReadINIStr $5 "${SIM_LIST}" $3 chosen
    ${If} $5 == 1
        ${NSD_Check} $4
    ${EndIf}
    WriteINIStr "${SIM_LIST}" $3 control $4
    Pop $6
    Pop $5
    Pop $4
    Pop $3
FunctionEnd

; Takes the check boxes' states into the list.
Function SimReadBoxes
    ReadINIStr $1 "${SIM_LIST}" list count
    IntOp $1 $1 + 0
    ${For} $2 1 $1
        ReadINIStr $3 "${SIM_LIST}" $2 control
        ${If} $3 != ""
            ${NSD_GetState} $3 $4
            ${If} $4 == ${BST_CHECKED}
                WriteINIStr "${SIM_LIST}" $2 chosen 1
            ${Else}
                WriteINIStr "${SIM_LIST}" $2 chosen 0
            ${EndIf}
        ${EndIf}
    ${Next}
FunctionEnd

Function SimBrowse
    Pop $0
    nsDialogs::SelectFolderDialog "Choose the simulator's folder, the one that holds fs9.exe, \
        fsx.exe or Prepar3D.exe" ""
    Pop $R1
    ${If} $R1 == error
        Return
    ${EndIf}
    Call SimCheckFolder
    ${If} $0 != 0
        MessageBox MB_OK|MB_ICONEXCLAMATION "$R5"
        Return
    ${EndIf}
    Call SimReadBoxes
    ReadINIStr $1 "${SIM_LIST}" list count
    IntOp $1 $1 + 0
    StrCpy $R2 1
    StrCpy $R3 0
    Call SimAddListing
    ReadINIStr $2 "${SIM_LIST}" list count
    IntOp $2 $2 + 0
    ${If} $2 > $1
        Push $2
        Call SimCreateBox
        ShowWindow $SimNoneLabel ${SW_HIDE}
    ${Else}
        ; listed already: its box is checked again
        Call SimRefreshBoxes
    ${EndIf}
    ${If} $2 >= ${SIM_LIST_MAX}
        EnableWindow $SimAddButton 0
    ${EndIf}
FunctionEnd

Function SimRefreshBoxes
    ReadINIStr $1 "${SIM_LIST}" list count
    IntOp $1 $1 + 0
    ${For} $2 1 $1
        ReadINIStr $3 "${SIM_LIST}" $2 control
        ReadINIStr $4 "${SIM_LIST}" $2 chosen
        ${If} $4 == 1
            ${NSD_Check} $3
        ${EndIf}
    ${Next}
FunctionEnd

Function SimulatorsPageLeave
    Call SimReadBoxes
    Call SimChosenCount
    ${If} $0 == 0
        MessageBox MB_YESNO|MB_ICONQUESTION "No simulator is checked: the gauge is put only in \
            the program folder, and you copy it into a simulator's Gauges folder yourself.$\n$\n\
            Go on without a simulator?" IDYES +2
        Abort
    ${EndIf}
FunctionEnd

; $0: how many entries are chosen.
Function SimChosenCount
    StrCpy $0 0
    ReadINIStr $1 "${SIM_LIST}" list count
    IntOp $1 $1 + 0
    ${For} $2 1 $1
        ReadINIStr $3 "${SIM_LIST}" $2 chosen
        ${IfThen} $3 == 1 ${|} IntOp $0 $0 + 1 ${|}
    ${Next}
FunctionEnd

; Why the gauge cannot go into $R1\Gauges, in $R4; empty when it can. Leaves nothing behind.
Function GaugeFolderProblem
    Push $0
    Push $1
    StrCpy $R4 ""
    StrCpy $1 0
    ${IfNot} ${FileExists} "$R1\*.*"
        StrCpy $R4 "the simulator folder does not exist"
        Goto done
    ${EndIf}
    ${IfNot} ${FileExists} "$R1\Gauges\*.*"
        ClearErrors
        CreateDirectory "$R1\Gauges"
        ${If} ${Errors}
            StrCpy $R4 "its Gauges folder cannot be made"
            Goto done
        ${EndIf}
        StrCpy $1 1
    ${EndIf}
    ClearErrors
    FileOpen $0 "$R1\Gauges\TaviskMobile.setup-check" w
    ${If} ${Errors}
        StrCpy $R4 "the Gauges folder cannot be written"
        Goto cleanup
    ${EndIf}
    FileClose $0
    Delete "$R1\Gauges\TaviskMobile.setup-check"
    ${If} ${FileExists} "$R1\Gauges\TaviskMobile.dll"
        ClearErrors
        FileOpen $0 "$R1\Gauges\TaviskMobile.dll" a
        ${If} ${Errors}
            StrCpy $R4 "its TaviskMobile.dll is in use (is the simulator running?)"
        ${Else}
            FileClose $0
        ${EndIf}
    ${EndIf}
  cleanup:
    ${If} $1 == 1
        RMDir "$R1\Gauges"
    ${EndIf}
  done:
    Pop $1
    Pop $0
FunctionEnd

; Before anything is changed: every chosen Gauges folder can take the gauge. A folder that
; cannot is retried, left out, or stops the setup (silently: stops it) with nothing changed.
Function CheckGaugeFolders
    ReadINIStr $5 "${SIM_LIST}" list count
    IntOp $5 $5 + 0
    ${For} $6 1 $5
        ReadINIStr $0 "${SIM_LIST}" $6 chosen
        ${If} $0 == 1
            ReadINIStr $R1 "${SIM_LIST}" $6 folder
          retry:
            Call GaugeFolderProblem
            ${If} $R4 != ""
                ${Log} "The gauge cannot go into $R1\Gauges: $R4."
                MessageBox MB_ABORTRETRYIGNORE|MB_ICONEXCLAMATION "The gauge cannot go into \
                    $R1\Gauges: $R4.$\n$\nRetry: try again (close the simulator first).$\n\
                    Ignore: leave this simulator out.$\nAbort: stop the setup; nothing has \
                    been changed." /SD IDABORT IDRETRY retry IDIGNORE skip
                Call StopUnchanged
              skip:
                ${Log} "Left out: $R1."
                WriteINIStr "${SIM_LIST}" $6 chosen 0
                WriteINIStr "${SIM_LIST}" $6 why $R4
                Call KeepEarlierCopy
                SetErrorLevel 3
            ${EndIf}
        ${EndIf}
    ${Next}
FunctionEnd

; Copies the gauge from the program folder into each chosen simulator.
Function CopyGauges
    ReadINIStr $5 "${SIM_LIST}" list count
    IntOp $5 $5 + 0
    ${For} $6 1 $5
        ReadINIStr $0 "${SIM_LIST}" $6 chosen
        ${If} $0 == 1
            ReadINIStr $R1 "${SIM_LIST}" $6 folder
          retry:
            CreateDirectory "$R1\Gauges"
            System::Call 'kernel32::CopyFileW(w "$INSTDIR\TaviskMobile.dll", \
                w "$R1\Gauges\TaviskMobile.dll", i 0) i .r0 ?e'
            Pop $1
            ${If} $0 != 0
                ${Log} "Gauge: $R1\Gauges\TaviskMobile.dll"
                WriteINIStr "${SIM_LIST}" $6 placed 1
            ${Else}
                ${Log} "The gauge could not be copied into $R1\Gauges (Windows error $1)."
                MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "The gauge could not be copied \
                    into $R1\Gauges (Windows error $1): is the simulator running?$\n$\n\
                    Retry: try again (close the simulator first).$\nCancel: leave this \
                    simulator out." /SD IDCANCEL IDRETRY retry
                ${Log} "Left out: $R1."
                WriteINIStr "${SIM_LIST}" $6 why "the gauge could not be copied into its Gauges \
                    folder (Windows error $1)"
                Call KeepEarlierCopy
                SetErrorLevel 3
            ${EndIf}
        ${EndIf}
    ${Next}
FunctionEnd

; The entry $6, left out: the copy an earlier install placed there, if any, stays where it is
; and stays recorded, so that the uninstaller still removes it.
Function KeepEarlierCopy
    ReadINIStr $0 "${SIM_LIST}" $6 recorded
    ${If} $0 == 1
    ${AndIf} ${FileExists} "$R1\Gauges\TaviskMobile.dll"
        WriteINIStr "${SIM_LIST}" $6 kept 1
        ${Log} "Kept: the earlier gauge in $R1\Gauges stays, and stays recorded."
    ${EndIf}
FunctionEnd

; Removes the gauge copies an earlier install placed in simulators no longer chosen, where the
; copy is still the one it placed (the same bytes as the program folder's $R7). One that cannot
; be removed (the simulator has it loaded) stays recorded and is removed when Windows restarts:
; the pilot took that simulator off the list.
Function RemoveUnchosenGauges
    ReadINIStr $5 "${SIM_LIST}" list count
    IntOp $5 $5 + 0
    ${For} $6 1 $5
        ReadINIStr $0 "${SIM_LIST}" $6 recorded
        ReadINIStr $1 "${SIM_LIST}" $6 chosen
        ReadINIStr $2 "${SIM_LIST}" $6 why
        ${If} $0 == 1
        ${AndIf} $1 != 1
        ${AndIf} $2 == ""
            ReadINIStr $R1 "${SIM_LIST}" $6 folder
            Push $R7
            Push "$R1\Gauges\TaviskMobile.dll"
            Call FilesEqual
            Pop $0
            ${If} $0 == 1
                ClearErrors
                Delete "$R1\Gauges\TaviskMobile.dll"
                ${If} ${Errors}
                ${OrIf} ${FileExists} "$R1\Gauges\TaviskMobile.dll"
                    WriteINIStr "${SIM_LIST}" $6 kept 1
                    Push "$R1\Gauges\TaviskMobile.dll"
                    Call RemoveAtRestart
                    Pop $0
                    ${If} $0 == 1
                        ${Log} "Could not remove the gauge from $R1\Gauges (no longer chosen): \
                            it is in use (is the simulator running?). It stays recorded, and \
                            Windows removes it when it restarts."
                    ${Else}
                        ${Log} "Could not remove the gauge from $R1\Gauges (no longer chosen): \
                            it is in use (is the simulator running?) and stays recorded."
                    ${EndIf}
                    SetErrorLevel 3
                ${Else}
                    ${Log} "Removed the gauge from $R1\Gauges (no longer chosen)."
                ${EndIf}
            ${EndIf}
        ${EndIf}
    ${Next}
FunctionEnd

; $R1: the folder of the $R0-th simulator this install placed the gauge in and the updater knows
; (one with a name), $R0 its name; both empty when there is none. $R5: how many there are.
Function PlacedSimulator
    Push $1
    Push $2
    Push $3
    Push $4
    StrCpy $4 $R0
    StrCpy $R0 ""
    StrCpy $R1 ""
    StrCpy $R5 0
    ReadINIStr $1 "${SIM_LIST}" list count
    IntOp $1 $1 + 0
    ${For} $2 1 $1
        ReadINIStr $3 "${SIM_LIST}" $2 placed
        ReadINIStr $0 "${SIM_LIST}" $2 name
        ${If} $3 == 1
        ${AndIf} $0 != ""
            IntOp $R5 $R5 + 1
            ${If} $R5 == $4
                StrCpy $R0 $0
                ReadINIStr $R1 "${SIM_LIST}" $2 folder
            ${EndIf}
        ${EndIf}
    ${Next}
    Pop $4
    Pop $3
    Pop $2
    Pop $1
FunctionEnd

; $R2: the panel updater's arguments that open it on the simulator in $R1 (none without one). A
; folder ending in a separator (a drive's root) gets a second one: "C:\" would end in an escaped
; quote.
Function UpdaterArguments
    StrCpy $R2 ""
    ${If} $R1 != ""
        StrCpy $0 $R1 1 -1
        ${If} $0 == "\"
            StrCpy $R2 '--sim-folder "$R1\"'
        ${Else}
            StrCpy $R2 '--sim-folder "$R1"'
        ${EndIf}
    ${EndIf}
FunctionEnd

; The entry $R3 that starts the panel updater with the arguments $R2.
Function CreateUpdaterEntry
    ${GetBaseName} "$R3" $1
    ClearErrors
    CreateShortcut "$R3" "$INSTDIR\TaviskMobilePanelUpdater.exe" "$R2" \
        "$INSTDIR\TaviskMobilePanelUpdater.exe" 0 SW_SHOWNORMAL "" \
        "Adds the Tavisk Mobile gauge to an aircraft's panel"
    ${If} ${Errors}
    ${OrIfNot} ${FileExists} "$R3"
        ${Log} "The Start-menu entry $1 could not be made."
        SetErrorLevel 3
        Return
    ${EndIf}
    ; A simulator in Program Files has panel.cfg files only an administrator may change.
    Push "$R3"
    Call RunAsAdministrator
    ${Log} "Start-menu entry: $1 (TaviskMobilePanelUpdater.exe $R2)"
FunctionEnd

; One panel updater entry per simulator that got the gauge, named after it, or a single entry
; when there is one simulator (or none: the dialog then starts as it does by itself).
Function CreateUpdaterEntries
    StrCpy $R0 1
    Call PlacedSimulator
    ${If} $R5 <= 1
        Call UpdaterArguments
        StrCpy $R3 "${UPDATER_ENTRY}"
        Call CreateUpdaterEntry
        Return
    ${EndIf}
    StrCpy $6 $R5
    ${For} $7 1 $6
        StrCpy $R0 $7
        Call PlacedSimulator
        Call UpdaterArguments
        StrCpy $R3 "${START_MENU}\Tavisk Mobile Panel Updater - $R0.lnk"
        ${If} ${FileExists} "$R3"
            ; two folders of one simulator
            StrCpy $R3 "${START_MENU}\Tavisk Mobile Panel Updater - $R0 ($7).lnk"
        ${EndIf}
        Call CreateUpdaterEntry
    ${Next}
FunctionEnd

; The finish page's box: the panel updater on the first simulator that got the gauge.
Function RunUpdater
    StrCpy $R0 1
    Call PlacedSimulator
    Call UpdaterArguments
    ClearErrors
    Exec '"$INSTDIR\TaviskMobilePanelUpdater.exe" $R2'
    ${If} ${Errors}
        ${Log} "The panel updater could not be started."
        MessageBox MB_OK|MB_ICONEXCLAMATION "The panel updater could not be started: start \
            it from the Start menu (Tavisk Mobile)."
    ${Else}
        ${Log} "Started: TaviskMobilePanelUpdater.exe $R2"
    ${EndIf}
FunctionEnd
