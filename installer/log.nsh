; The setup log: every line of the details view also goes to a file, so that a silent install says
; what it did and why it stopped. The file is UTF-16 (any folder name), replaced at every start;
; /LOG=FILE names it, else it is TaviskMobile-setup.log (or -uninstall.log) in the user's TEMP.

Var LogFile

!macro LOG_FUNCTIONS UN
; Starts the log: $R9 is the default name.
Function ${UN}LogStart
    Push $0
    Push $1
    ${CommandOption} "/LOG=" $1
    ${If} ${Errors}
    ${OrIf} $1 == ""
        StrCpy $LogFile "$TEMP\$R9"
    ${Else}
        StrCpy $LogFile $1
    ${EndIf}
    ClearErrors
    FileOpen $0 $LogFile w
    ${IfNot} ${Errors}
        FileWriteUTF16LE /BOM $0 ""
        FileClose $0
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd

; Appends the text on the stack as one line.
Function ${UN}LogLine
    Exch $0
    Push $1
    ClearErrors
    FileOpen $1 $LogFile a
    ${IfNot} ${Errors}
        FileSeek $1 0 END
        FileWriteUTF16LE $1 "$0$\r$\n"
        FileClose $1
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd
!macroend

; A line in the details view and in the log file.
!macro LOG TEXT
    DetailPrint `${TEXT}`
    Push `${TEXT}`
    !ifdef __UNINSTALL__
        Call un.LogLine
    !else
        Call LogLine
    !endif
!macroend
!define Log `!insertmacro LOG`
