#include "platform/stop_signal.h"

#include <windows.h>

#include <atomic>

namespace platform {

namespace {
std::atomic<bool> stopFlag{false};

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            stopFlag.store(true);
            return TRUE;
        default:
            return FALSE;
    }
}
}  // namespace

void installStopHandler() {
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool stopRequested() {
    return stopFlag.load();
}

}  // namespace platform
