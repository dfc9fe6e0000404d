// The operating system's cryptographically secure random source: getrandom on Linux,
// BCryptGenRandom on Windows.
#pragma once

#include <cstddef>

namespace platform {

// Fills the buffer; false when the system could not.
bool secureRandom(void* buffer, std::size_t length);

}  // namespace platform
