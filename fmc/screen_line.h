#pragma once

#include <cstdint>

namespace fmc {

// One CDU screen line. Colours are 0x00BBGGRR (red in the low byte).
struct ScreenLine {
    char text[52];
    uint32_t colour;
    uint32_t displayColour;
};

struct ExtraColour {
    uint32_t colour;
    uint32_t displayColour;
};

constexpr uint32_t kLineCount = 12;
constexpr uint32_t kCentreLineCount = kLineCount / 2;

}  // namespace fmc
