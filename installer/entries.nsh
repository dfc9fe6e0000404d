; The Start-menu entries of the tablet CDU, in one place: the setup program creates them and the
; uninstaller removes them from this one list. Each line: the entry's name, tavisk-cdu's
; arguments, the entry's description. tavisk-cdu takes the look of the gauge that connects and
; opens this PC's browser: at the CDU, or at the pairing page with the code a tablet scans.
!macro TABLET_CDU_ENTRIES DO
    !insertmacro ${DO} "Tablet CDU - this PC only" "--web 3002 --open-browser" \
        "The CDU in a browser of this PC: http://127.0.0.1:3002/"
    !insertmacro ${DO} "Tablet CDU - tablets on the home network" \
        "--web 0.0.0.0:3002 --open-browser" \
        "The CDU on tablets of the home network: this PC's browser shows the code to scan"
!macroend

!define START_MENU "$SMPROGRAMS\Tavisk Mobile"
!define UPDATER_ENTRY "${START_MENU}\Tavisk Mobile Panel Updater.lnk"

!macro CREATE_CDU_ENTRY NAME ARGUMENTS DESCRIPTION
    CreateShortcut "${START_MENU}\${NAME}.lnk" "$INSTDIR\tavisk-cdu.exe" "${ARGUMENTS}" \
        "$INSTDIR\tavisk-cdu.exe" 0 SW_SHOWNORMAL "" "${DESCRIPTION}"
    ${Log} "Start-menu entry: ${NAME} (tavisk-cdu.exe ${ARGUMENTS})"
!macroend

!macro DELETE_CDU_ENTRY NAME ARGUMENTS DESCRIPTION
    Delete "${START_MENU}\${NAME}.lnk"
!macroend
