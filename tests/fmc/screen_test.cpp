// The fixed-point texts of the pages: the same characters as the format, cheaper where it can be.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "fmc/screen.h"

namespace {

// The expected text comes from the C library's own formatting; 512 bytes hold the longest case,
// 1e300 with six decimals, at 308 characters.
std::string printed(double value, int decimals) {
    char text[512];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

TEST(FixedText, PrintsWhatTheFormatPrints) {
    std::vector<double> values = {
        0.0,
        -0.0,
        0.5,
        1.5,
        2.5,
        1000.5,
        2.675,
        0.0005,
        0.0015,
        110.3,
        111.15,
        110.35,
        9842.4,
        2438 * 3.2808,
        -3.7,
        -0.4,
        1.0e11,
        999999.5,
        1.0e13,
        123456.7895,
        4.0e15,
        1e300,
        5e-324,
        std::nan(""),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
    };
    // And a spread of runway lengths and frequencies.
    uint64_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned overflow wraps, and the fixed seed gives the same values on each run.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Dropping 11 bits leaves 53, which a double holds exactly, so unit lies in [0, 1).
        double unit = static_cast<double>(state >> 11) / 9007199254740992.0;
        values.push_back(unit * 5000.0);
        values.push_back(100.0 + unit * 20.0);
        // Lands next to a rounding tie at three decimals: 12.345 becomes 12.3455, where the binary
        // error decides the last digit.
        values.push_back(std::round(unit * 200000.0) / 1000.0 + 0.0005);
    }
    for (double value : values) {
        for (int decimals : {0, 1, 3, 6}) {
            char out[512];
            ASSERT_EQ(fmc::fixedText(out, value, decimals), printed(value, decimals))
                << value << " with " << decimals;
        }
    }
}

TEST(FixedText, KeepsToItsBuffer) {
    char out[6];
    // Five characters and the terminator fit, so 12345678.000 is cut after its leading digits, not
    // rounded.
    fmc::fixedText(out, 12345678.0, 3);
    EXPECT_STREQ(out, "12345");
    fmc::fixedText(out, 1e300, 0);
    EXPECT_STREQ(out, "10000");
}

}  // namespace
