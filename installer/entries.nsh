; The Start-menu entries of the tablet CDU, in one place: the setup program creates them and the
; uninstaller removes them from this one list. Each line: the entry's name, tavisk-cdu's
; arguments, the entry's description.
!macro TABLET_CDU_ENTRIES DO
    !insertmacro ${DO} "Tablet CDU (Airbus) - this PC only" "--look airbus --web 3002" \
        "The Airbus CDU in a browser of this PC: http://127.0.0.1:3002/"
    !insertmacro ${DO} "Tablet CDU (Boeing) - this PC only" "--look boeing --web 3002" \
        "The Boeing CDU in a browser of this PC: http://127.0.0.1:3002/"
    !insertmacro ${DO} "Tablet CDU (Airbus) - tablets on the home network" \
        "--look airbus --web 0.0.0.0:3002" \
        "The Airbus CDU on tablets of the home network: pair them at http://127.0.0.1:3002/pair"
    !insertmacro ${DO} "Tablet CDU (Boeing) - tablets on the home network" \
        "--look boeing --web 0.0.0.0:3002" \
        "The Boeing CDU on tablets of the home network: pair them at http://127.0.0.1:3002/pair"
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
