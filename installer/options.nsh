; Reading an option of the command line, such as /SIMFOLDERS=. A value with spaces may be quoted
; as a command prompt user types it (/SIMFOLDERS="C:\My Sims\FSX") or whole, as programs that
; start the setup quote an argument ("/SIMFOLDERS=C:\My Sims\FSX"); otherwise it ends at the next
; space. Option names match ignoring case.

!macro COMMAND_OPTION_FUNCTION UN
; Stack: the option with its "=" on top. Leaves its value; the error flag is set when the
; command line does not have it.
Function ${UN}CommandOption
    Exch $0  ; the option
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    Push $6
    ${GetParameters} $6
    ClearErrors
    StrLen $1 $0
    StrLen $2 $6
    StrCpy $3 0
    ${Do}
        IntOp $4 $3 + $1
        ${If} $4 > $2
            StrCpy $0 ""
            Pop $6
            Pop $5
            Pop $4
            Pop $3
            Pop $2
            Pop $1
            Exch $0
            SetErrors
            Return
        ${EndIf}
        StrCpy $4 $6 $1 $3
        ${If} $4 == $0
            ; an option starts the line or follows a space or a quote
            ${If} $3 == 0
                ${ExitDo}
            ${EndIf}
            IntOp $4 $3 - 1
            StrCpy $4 $6 1 $4
            ${If} $4 == " "
            ${OrIf} $4 == '"'
                ${ExitDo}
            ${EndIf}
        ${EndIf}
        IntOp $3 $3 + 1
    ${Loop}
    ; $5: the character that ends the value
    StrCpy $5 " "
    ${If} $4 == '"'
        StrCpy $5 '"'
    ${EndIf}
    IntOp $3 $3 + $1
    StrCpy $4 $6 1 $3
    ${If} $4 == '"'
        StrCpy $5 '"'
        IntOp $3 $3 + 1
    ${EndIf}
    StrCpy $1 $3
    ${Do}
        StrCpy $4 $6 1 $1
        ${If} $4 == ""
        ${OrIf} $4 == $5
            ${ExitDo}
        ${EndIf}
        IntOp $1 $1 + 1
    ${Loop}
    IntOp $1 $1 - $3
    StrCpy $0 $6 $1 $3
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Exch $0
    ClearErrors
FunctionEnd
!macroend
!insertmacro COMMAND_OPTION_FUNCTION ""
!insertmacro COMMAND_OPTION_FUNCTION "un."

; ${CommandOption} "/NAME=" $var: the value, the error flag set when the option is not given.
!macro COMMAND_OPTION NAME VAR
    Push `${NAME}`
    !ifdef __UNINSTALL__
        Call un.CommandOption
    !else
        Call CommandOption
    !endif
    Pop ${VAR}
!macroend
!define CommandOption `!insertmacro COMMAND_OPTION`
