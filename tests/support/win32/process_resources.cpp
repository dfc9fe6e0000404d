// winsock2.h must come before windows.h, and tlhelp32.h after it.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include "tests/support/process_resources.h"

namespace testsupport {

// The snapshot takes in the threads of the whole system, whatever process id is passed, so the
// loop counts those owned by this process.
int threadCount() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return -1;
    }
    DWORD self = GetCurrentProcessId();
    int n = 0;
    THREADENTRY32 entry{};
    // Thread32First fails unless dwSize holds the size of the structure.
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == self) {
            ++n;
        }
    }
    CloseHandle(snapshot);
    return n;
}

int openHandleCount() {
    DWORD count = 0;
    // A failed call and a count of zero both come out as -1.
    return GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0 ? static_cast<int>(count)
                                                                           : -1;
}

void resetConnection(platform::SocketHandle s) {
    // Lingering on with a time of 0 makes closesocket drop unsent data and send a reset; it has to
    // be set before the close.
    linger off{1, 0};
    ::setsockopt(static_cast<SOCKET>(s), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&off),
                 sizeof off);
    ::closesocket(static_cast<SOCKET>(s));
}

}  // namespace testsupport
