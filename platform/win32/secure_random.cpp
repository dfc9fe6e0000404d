/*
 * Fills a buffer with random bytes from the system's preferred generator, in parts because one
 * call takes a 32-bit count; on false the buffer may be partly filled.
 */
#include "platform/secure_random.h"

#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <climits>

namespace platform {

bool secureRandom(void* buffer, std::size_t length) {
    auto* out = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        ULONG part = length > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(length);
        if (BCryptGenRandom(nullptr, out, part, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
            return false;
        }
        out += part;
        length -= part;
    }
    return true;
}

}  // namespace platform
