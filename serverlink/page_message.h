// The page messages of both looks, built from the FMC's screen.
#pragma once

#include <cstddef>

namespace airbus {
class AirbusFMC;
}
namespace boeing {
class BoeingFMC;
}

namespace serverlink {

// Build the look's page message into out (size bytes, always NUL-terminated; a buffer of
// kPageBufferSize takes every message whole), with every 0xB0 turned into 0x40. The length.
std::size_t buildAirbusPage(airbus::AirbusFMC& fmc, char* out, std::size_t size);
std::size_t buildBoeingPage(boeing::BoeingFMC& fmc, char* out, std::size_t size);

}  // namespace serverlink
