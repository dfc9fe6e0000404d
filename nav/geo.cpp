/*
 * Computes great-circle distances and destination points, formats coordinates as text and packs
 * radio frequencies as decimal digits, four bits each. Positions enter and leave in degrees; the
 * trigonometry works in radians, with one degree of arc counted as 60 NM. Both coordinate formats
 * go through split, and the frequency functions print a number first, then pick characters from it
 * with hexDigits. The four coordinate text functions each own one static buffer, so a returned
 * text lasts until the next call of the same function.
 */
#include "nav/geo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gauge/log.h"
#include "gauge/simulator.h"
#include "textutil/bounded.h"

namespace nav {

namespace {

// Single-precision pi and 2 pi: the longitude wrap of the destination point uses them.
constexpr double kPiSingle = 3.1415927410125732;
constexpr double kTwoPiSingle = 6.2831854820251465;
constexpr double kLongitudeUnit = 3.552713678800501e-15;  // 2^-48
constexpr double kMetresPer360Latitude = 40007000.0;

// Reads the given characters of a decimal text as hexadecimal digits.
uint32_t hexDigits(const char* text, const int* positions, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        char c = text[positions[i]];
        // A character that is not a digit, such as a minus sign, counts as 0.
        uint32_t digit = (c >= '0' && c <= '9') ? static_cast<uint32_t>(c - '0') : 0;
        value = (value << 4) | digit;
    }
    return value;
}

// Whole degrees, minutes and hundredths of seconds of |value|, rounded to the printed
// precision first so that 60 seconds or 60 minutes can never be printed.
struct Sexagesimal {
    long long degrees;
    int minutes;
    double seconds;
};

// Works in hundredths of a second, 360000 to the degree and 6000 to the minute. 47.508333 becomes
// 17103000 units: 47 degrees, rest 183000, so 30 minutes and 30.00 seconds.
Sexagesimal split(double value) {
    double hundredths = std::round(std::fabs(value) * 360000.0);
    if (!(hundredths < 9.0e15)) {  // NaN or beyond any coordinate: keep the conversion defined
        hundredths = 0.0;
    }
    long long units = static_cast<long long>(hundredths);
    Sexagesimal s{};
    s.degrees = units / 360000;
    long long rest = units % 360000;
    s.minutes = static_cast<int>(rest / 6000);
    s.seconds = static_cast<double>(rest % 6000) / 100.0;
    return s;
}

// Truncation toward zero that stays defined for any double.
long long truncated(double value) {
    // The range test is negated so that NaN, which fails both comparisons, also gives 0.
    if (!(value > -9.0e18 && value < 9.0e18)) {
        return 0;
    }
    return static_cast<long long>(value);
}

// The degree sign is two bytes of UTF-8 here, and seconds are padded to two whole digits
// ("05.00").
const char* fileText(char* buffer, size_t size, double value, char positive, char negative) {
    Sexagesimal s = split(value);
    std::snprintf(buffer, size, "%c%lld\xC2\xB0 %02d' %05.2f\"", value > 0 ? positive : negative,
                  s.degrees, s.minutes, s.seconds);
    return buffer;
}

// Unlike fileText, the degree sign is the single byte B0 and seconds are not padded ("5.00").
const char* pageText(char* buffer, size_t size, double value, char positive, char negative) {
    Sexagesimal s = split(value);
    std::snprintf(buffer, size, "%c%lld\xB0%02d'%.2f", value > 0 ? positive : negative, s.degrees,
                  s.minutes, s.seconds);
    return buffer;
}

}  // namespace

// Spherical law of cosines: on the equator, longitudes 10 and 11 give 60 NM. Equal points return
// early, so rounding in the arc cosine cannot give them a small distance.
void gpsDistance(const Position& a, const Position& b, float* out) {
    if (out == nullptr) {
        return;
    }
    double phi1 = a.latitude * kDegToRad;
    double lambda1 = a.longitude * kDegToRad;
    double phi2 = b.latitude * kDegToRad;
    double lambda2 = b.longitude * kDegToRad;
    if (phi1 == phi2 && lambda1 == lambda2) {
        *out = 0.0f;
        return;
    }
    double c = std::sin(phi1) * std::sin(phi2) +
               std::cos(phi1) * std::cos(phi2) * std::cos(lambda2 - lambda1);
    // Rounding can put nearly identical or antipodal points just outside the arc cosine's domain.
    if (c > 1.0) {
        c = 1.0;
    } else if (c < -1.0) {
        c = -1.0;
    }
    *out = static_cast<float>(std::acos(c) * 60.0 * kRadToDeg);
}

void gpsDestination(const Position& start, double distanceNm, double courseRad, Position* out) {
    if (out == nullptr) {
        return;
    }
    double phi1 = start.latitude * kDegToRad;
    double lambda1 = start.longitude * kDegToRad;
    double delta = distanceNm / 60.0 * kDegToRad;
    double phi2 = std::asin(std::sin(phi1) * std::cos(delta) +
                            std::cos(phi1) * std::sin(delta) * std::cos(courseRad));
    double lambda2 =
        std::fmod(
            lambda1 - std::asin(std::sin(courseRad) * std::sin(delta) / std::cos(phi2)) + kPiSingle,
            kTwoPiSingle) -
        kPiSingle;
    out->latitude = phi2 * kRadToDeg;
    double longitude = lambda2 * kRadToDeg;
    // The remainder keeps the dividend's sign, so a crossing of the date line westward lands
    // below -180: bring it back.
    if (longitude < -180.0) {
        // A sum of -181 degrees shows the case: adding 180 gives -1, the remainder stays -1,
        // subtracting 180 gives -181, and this step makes it 179.
        longitude += 360.0;
    } else if (longitude > 180.0) {
        // kPiSingle is slightly larger than pi, so the wrapped value can pass 180 by a few
        // millionths of a degree.
        longitude -= 360.0;
    }
    out->longitude = longitude;
}

void presentPosition(Position* out) {
    // Latitude is read in metres: 10001750 gives 90 degrees.
    out->latitude = gauge::readVarNumber(gauge::kPlaneLatitude) * 360.0 / kMetresPer360Latitude;
    // A full circle is 2^48 units, so 2^47 gives 180 degrees.
    out->longitude = gauge::readVarNumber(gauge::kPlaneLongitude) * 360.0 * kLongitudeUnit;
}

const char* latitudeFileText(double latitude) {
    static char buffer[52];
    fileText(buffer, sizeof buffer, latitude, 'N', 'S');
    logLine("Latitude Value %f converted to %s", latitude, buffer);
    return buffer;
}

const char* longitudeFileText(double longitude) {
    static char buffer[52];
    fileText(buffer, sizeof buffer, longitude, 'E', 'W');
    logLine("Longitude Value %f converted to %s", longitude, buffer);
    return buffer;
}

const char* latitudePageText(double latitude) {
    static char buffer[52];
    return pageText(buffer, sizeof buffer, latitude, 'N', 'S');
}

const char* longitudePageText(double longitude) {
    static char buffer[52];
    return pageText(buffer, sizeof buffer, longitude, 'E', 'W');
}

// Cuts the text in place and returns where the space was, or null if there was none.
char* cutAtSpace(char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    char* space = std::strchr(text, ' ');
    if (space != nullptr) {
        *space = '\0';
    }
    return space;
}

void keyIdent(char* out, std::size_t size, const char* icao) {
    if (size == 0) {
        return;
    }
    out[0] = '\0';
    // The length check keeps icao + 7 within the string; a key of exactly seven characters gives
    // "".
    if (icao == nullptr || strnlen(icao, 7) < 7) {
        return;
    }
    textutil::copyText(out, size, icao + 7);
    cutAtSpace(out);
}

// Four decimals are kept: 110.5 becomes "01105000" and then 0x01105000.
uint32_t bcd32FromMhz(double frequency) {
    char text[32];
    std::snprintf(text, sizeof text, "%08lld", truncated(frequency * 10000.0));
    // The eight digits at the end: a value too large for them loses its leading digits.
    size_t length = std::strlen(text);
    const char* digits = text + (length > 8 ? length - 8 : 0);
    static constexpr int kPositions[] = {0, 1, 2, 3, 4, 5, 6, 7};
    return hexDigits(digits, kPositions, 8);
}

// Expects 100 up to just under 200, which keeps the decimal point at index 2. 118.025 prints as
// "18.025"; skipping the point and the third decimal gives 0x1802.
uint32_t bcd16FromMhz(double frequency) {
    char text[32];
    std::snprintf(text, sizeof text, "%06.3f", frequency - 100.0);
    static constexpr int kPositions[] = {0, 1, 3, 4};
    return hexDigits(text, kPositions, 4);
}

// Sends the last four digits of the frequency in tenths of a kHz. 200.5 and 1200.5 both give
// 0x2005, so only the choice of event tells them apart.
void setAdfFrequency(double frequencyKhz) {
    double v = frequencyKhz * 10.0;
    char text[32];
    std::snprintf(text, sizeof text, "%05lld", truncated(v));
    static constexpr int kPositions[] = {1, 2, 3, 4};
    uint32_t bcd = hexDigits(text, kPositions, 4);
    gauge::triggerKeyEvent(v <= 10000.0 ? gauge::kAdfSetLow : gauge::kAdfSetHigh, bcd);
}

void setFrequencyBcd32(double frequency) {
    gauge::triggerKeyEvent(gauge::kAdf2CompleteSet, bcd32FromMhz(frequency));
}

}  // namespace nav
