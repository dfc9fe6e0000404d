// Numbers read from the scratchpad: what "%lf" and "%d" take, and nothing that is not finite or
// does not fit.
#include <gtest/gtest.h>

#include <cstdint>

#include "fmc/entry.h"

namespace {

// Reading stops at the first character that cannot continue the number, so "113.90/ABC" gives
// 113.9 while "/113" has no number to start with. 1E39 is beyond a float but fits a double and
// must pass; 1E999 overflows a double and is refused.
TEST(Entry, DecimalsAreReadLikeScanfButOnlyFinite) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"109.3", true, 109.3},  {" 108", true, 108.0},
        {"-2.5E1", true, -25.0}, {"113.90/ABC", true, 113.9},
        {"+7", true, 7.0},       {".5", true, 0.5},
        {"", false, 0},          {"ABC", false, 0},
        {"/113", false, 0},      {"INF", false, 0},
        {"-INFINITY", false, 0}, {"NAN", false, 0},
        {"1E39", true, 1e39},    {"1E999", false, 0},
        {"-1E999", false, 0},
    };
    for (const auto& c : cases) {
        // No row expects -123, so the second check shows that a refused text leaves the caller's
        // variable untouched.
        double value = -123.0;
        EXPECT_EQ(fmc::readDecimal(c.text, value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -123.0) << c.text;
    }
    double value = 0;
    EXPECT_FALSE(fmc::readDecimal(nullptr, value));
}

// Both ends of the range are tried with their nearest neighbour outside: 2147483647 passes and
// 2147483648 is refused, not clamped or wrapped.
TEST(Entry, IntegersAreReadLikeScanfWithinThe32BitRange) {
    const struct {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"360", true, 360},
        {" -10", true, -10},
        {"725X", true, 725},
        {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"FL350", false, 0},
        {"+", false, 0},
    };
    for (const auto& c : cases) {
        int32_t value = -7;
        EXPECT_EQ(fmc::readInteger(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : -7) << c.text;
    }
}

}  // namespace
