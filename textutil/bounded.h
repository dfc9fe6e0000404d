// Bounded text helpers for the fixed-width fields of the records.
#pragma once

#include <cstddef>
#include <cstring>

namespace textutil {

// Copies at most size-1 bytes of src into dst and always terminates it (size 0: nothing is
// written); null src gives "".
inline void copyText(char* dst, std::size_t size, const char* src) {
    if (size == 0) {
        return;
    }
    if (src == nullptr) {
        dst[0] = '\0';
        return;
    }
    std::size_t n = strnlen(src, size - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

template <std::size_t N>
inline void copyText(char (&dst)[N], const char* src) {
    static_assert(N > 0);
    copyText(dst, N, src);
}

template <std::size_t N>
inline bool isEmpty(const char (&text)[N]) {
    return text[0] == '\0';
}

}  // namespace textutil
