// Bounded formatting into the fixed-width fields: a text that does not fit is cut.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace nav {

__attribute__((format(printf, 3, 4))) inline void formatText(char* dst, size_t size,
                                                             const char* format, ...) {
    if (size == 0) {
        return;
    }
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(dst, size, format, args);
    va_end(args);
    if (n < 0) {
        dst[0] = '\0';
    }
}

}  // namespace nav
