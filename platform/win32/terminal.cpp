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

}  // namespace platform
