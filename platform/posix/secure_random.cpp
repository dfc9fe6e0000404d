/*
 * Fills a buffer from the kernel's random source, going on after a short or interrupted getrandom.
 * When it returns false, the buffer may be only partly filled.
 */
#include "platform/secure_random.h"

#include <errno.h>
#include <sys/random.h>

namespace platform {

bool secureRandom(void* buffer, std::size_t length) {
    auto* out = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        ssize_t n = getrandom(out, length, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        out += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace platform
