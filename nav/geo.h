// Geodesy on a sphere of 60 NM per degree, coordinate texts and radio frequency encodings.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nav {

struct Position {
    double latitude;
    double longitude;
};

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kMetresPerNm = 1852.176;
constexpr double kFeetPerMetre = 3.2808;

void gpsDistance(const Position& a, const Position& b, float* out);
void gpsDestination(const Position& start, double distanceNm, double courseRad, Position* out);
void presentPosition(Position* out);

const char* latitudeFileText(double latitude);
const char* longitudeFileText(double longitude);
const char* latitudePageText(double latitude);
const char* longitudePageText(double longitude);

char* cutAtSpace(char* text);

// The identifier part of an ICAO key (from character 7) cut at its first space; "" when the key
// is shorter than that. out takes size bytes and is always terminated.
void keyIdent(char* out, std::size_t size, const char* icao);
template <std::size_t N>
inline void keyIdent(char (&out)[N], const char* icao) {
    keyIdent(out, N, icao);
}

uint32_t bcd32FromMhz(double frequency);
uint32_t bcd16FromMhz(double frequency);
void setAdfFrequency(double frequencyKhz);
void setFrequencyBcd32(double frequency);

}  // namespace nav
