#include "nav/runway_vars.h"

#include <bit>
#include <cstdint>

namespace nav {

double packDesignation(const char* designation) {
    uint64_t bits = 0;
    for (int i = 0; i < 3 && designation != nullptr && designation[i] != '\0'; ++i) {
        bits |= static_cast<uint64_t>(static_cast<unsigned char>(designation[i])) << (8 * i);
    }
    // Byte 0 of the value is the low byte: this is the little-endian layout readers expect.
    return std::bit_cast<double>(bits);
}

void unpackDesignation(double value, char (&out)[4]) {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 3; ++i) {
        out[i] = static_cast<char>((bits >> (8 * i)) & 0xFFu);
    }
    out[3] = '\0';
}

}  // namespace nav
