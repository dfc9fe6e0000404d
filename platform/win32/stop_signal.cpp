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
            stopFlag.store(true);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // The process ends as soon as this returns: wait here for the program to finish
            // (its exit ends this thread too), within the few seconds the system allows.
            stopFlag.store(true);
            Sleep(4000);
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

void ignoreBrokenPipes() {
    // No signal for it here: a failed write just returns its error.
}

}  // namespace platform
