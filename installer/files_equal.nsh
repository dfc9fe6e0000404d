; Whether two files hold the same bytes: the uninstaller removes a gauge copy only when it is still
; the one the setup program placed, not one the pilot put there since.

!macro FILES_EQUAL_FUNCTION UN
; Stack: first path, then second path on top. Leaves "1" when both can be read and are equal,
; else "0".
Function ${UN}FilesEqual
    Exch $R1
    Exch
    Exch $R0
    Push $0
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    Push $6
    Push $7
    Push $8
    StrCpy $8 0
    StrCpy $4 0
    StrCpy $5 0
    ; read access, sharing everything: a gauge the simulator has loaded can still be read
    System::Call 'kernel32::CreateFileW(w R0, i 0x80000000, i 7, p 0, i 3, i 0, p 0) p .r0'
    System::Call 'kernel32::CreateFileW(w R1, i 0x80000000, i 7, p 0, i 3, i 0, p 0) p .r1'
    ${If} $0 == -1
    ${OrIf} $1 == -1
        Goto close
    ${EndIf}
    System::Call 'kernel32::GetFileSizeEx(p r0, *l .r2) i .r6'
    System::Call 'kernel32::GetFileSizeEx(p r1, *l .r3) i .r7'
    ${If} $6 == 0
    ${OrIf} $7 == 0
    ${OrIf} $2 != $3
        Goto close
    ${EndIf}
    System::Alloc 65536
    Pop $4
    System::Alloc 65536
    Pop $5
    ${Do}
        System::Call 'kernel32::ReadFile(p r0, p r4, i 65536, *i .r2, p 0) i .r6'
        System::Call 'kernel32::ReadFile(p r1, p r5, i 65536, *i .r3, p 0) i .r7'
        ${If} $6 == 0
        ${OrIf} $7 == 0
        ${OrIf} $2 != $3
            ${ExitDo}
        ${EndIf}
        ${If} $2 == 0
            StrCpy $8 1
            ${ExitDo}
        ${EndIf}
        System::Call 'ntdll::RtlCompareMemory(p r4, p r5, p r2) p .r6'
        ${IfThen} $6 != $2 ${|} ${ExitDo} ${|}
    ${Loop}
  close:
    ${If} $4 != 0
        System::Free $4
    ${EndIf}
    ${If} $5 != 0
        System::Free $5
    ${EndIf}
    ${If} $0 != -1
        System::Call 'kernel32::CloseHandle(p r0)'
    ${EndIf}
    ${If} $1 != -1
        System::Call 'kernel32::CloseHandle(p r1)'
    ${EndIf}
    StrCpy $R0 $8
    Pop $8
    Pop $7
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Pop $0
    Exch $R0
    Exch
    Pop $R1
FunctionEnd
!macroend

!macro REMOVE_AT_RESTART_FUNCTION UN
; Stack: a file that could not be removed. Asks Windows to remove it when it restarts; leaves
; "1" when Windows took the request, else "0". $RestartRemoves becomes 1 when it did.
Function ${UN}RemoveAtRestart
    Exch $0
    Push $1
    StrCpy $1 0
    ${If} ${FileExists} $0
        ${IfThen} ${RebootFlag} ${|} StrCpy $1 1 ${|}
        SetRebootFlag false
        Delete /REBOOTOK $0
        ${If} ${RebootFlag}
            StrCpy $RestartRemoves 1
            StrCpy $0 1
        ${Else}
            StrCpy $0 0
        ${EndIf}
        ${IfThen} $1 == 1 ${|} SetRebootFlag true ${|}
    ${Else}
        StrCpy $0 0
    ${EndIf}
    Pop $1
    Exch $0
FunctionEnd
!macroend
