/*
 * Queries and sets up the console behind the standard handles, relying on GetConsoleMode failing
 * for a handle that is not a console, such as a redirected one.
 */
#include "platform/terminal.h"

#include <windows.h>

namespace platform {

bool stdinIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool enableTerminalColours() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode) == 0) {
        return false;
    }
    constexpr DWORD kVirtualTerminalProcessing = 0x0004;
    return SetConsoleMode(out, mode | kVirtualTerminalProcessing) != 0;
}

void useUtf8Output() {
    SetConsoleOutputCP(CP_UTF8);
}

bool consoleClosesWithProgram() {
    // Two slots are enough to tell one process from several: when more are attached, the call
    // returns their number, not 1.
    DWORD processes[2] = {};
    return GetConsoleProcessList(processes, 2) == 1;
}

void waitForKey() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    // Keys pressed before the wait must not end it.
    FlushConsoleInputBuffer(in);
    INPUT_RECORD record = {};
    DWORD read = 0;
    while (ReadConsoleInputW(in, &record, 1, &read) && read == 1) {
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
            return;
        }
    }
}

}  // namespace platform
