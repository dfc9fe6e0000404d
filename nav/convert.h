// Conversions of the GPS module's doubles that stay defined for any value it may report.
#pragma once

#include <cstdint>

namespace nav {

// Truncation toward zero; NaN gives 0 and values beyond the range give its ends.
inline int32_t truncateToInt(double value) {
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

// A count: negative or NaN gives 0.
inline uint32_t truncateToCount(double value) {
    int32_t n = truncateToInt(value);
    return n > 0 ? static_cast<uint32_t>(n) : 0u;
}

// A course in whole degrees 0-359: truncated toward zero, then brought into the circle (a runway
// heading of -4 is the course 356, an entry of 725 is 5).
inline int32_t courseWithin360(double degrees) {
    int32_t course = truncateToInt(degrees) % 360;
    return course < 0 ? course + 360 : course;
}

}  // namespace nav
