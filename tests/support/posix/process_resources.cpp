/*
 * Counts the process's threads and open descriptors by listing its folders under /proc, and closes
 * a socket with a reset.
 */
#include "tests/support/process_resources.h"

#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace testsupport {

namespace {
int entries(const char* folder) {
    std::error_code error;
    int n = 0;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        ++n;
    }
    // A listing that fails gives -1, never a partial count.
    return error ? -1 : n;
}
}  // namespace

int threadCount() {
    return entries("/proc/self/task");
}

int openHandleCount() {
    // The listing's own descriptor is counted too, the same every time.
    return entries("/proc/self/fd");
}

void resetConnection(platform::SocketHandle s) {
    // Lingering for zero seconds makes close send a reset.
    linger off{1, 0};
    ::setsockopt(static_cast<int>(s), SOL_SOCKET, SO_LINGER, &off, sizeof off);
    ::close(static_cast<int>(s));
}

}  // namespace testsupport
