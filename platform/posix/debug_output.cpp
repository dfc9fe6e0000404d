#include "platform/debug_output.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

void debugOutput(const char* line) {
    // The line and its newline in one call, so lines of two threads never run together.
    iovec parts[2] = {{const_cast<char*>(line), std::strlen(line)}, {const_cast<char*>("\n"), 1}};
    ssize_t n;
    do {
        n = ::writev(STDERR_FILENO, parts, 2);
    } while (n < 0 && errno == EINTR);
}

}  // namespace platform
