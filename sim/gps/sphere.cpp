/*
 * Turns positions in degrees into distances, courses and steps along a great circle, keeping no
 * state between calls. The trigonometry runs in radians, and an arc becomes a distance at 60 NM
 * per degree. The step function takes its arc from the distance function, so both agree on when
 * the target is reached.
 */
#include "sim/gps/sphere.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {
constexpr double kRad = 0.017453292519943295;
constexpr double kDeg = 57.29577951308232;
}  // namespace

double normaliseDegrees(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0) {
        d += 360.0;
    }
    // A tiny negative such as -1e-20 plus 360 rounds to exactly 360, which lies outside the
    // half-open range.
    return d >= 360.0 ? 0.0 : d;
}

double sphereDistanceNm(double lat1, double lon1, double lat2, double lon2) {
    if (lat1 == lat2 && lon1 == lon2) {
        return 0.0;
    }
    double p1 = lat1 * kRad;
    double p2 = lat2 * kRad;
    double c =
        std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos((lon2 - lon1) * kRad);
    // Rounding can push c just past 1, where acos gives NaN.
    return std::acos(std::clamp(c, -1.0, 1.0)) * kDeg * 60.0;
}

double sphereCourse(double lat1, double lon1, double lat2, double lon2) {
    double p1 = lat1 * kRad;
    double p2 = lat2 * kRad;
    double dl = (lon2 - lon1) * kRad;
    double y = std::sin(dl) * std::cos(p2);
    double x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
    if (x == 0.0 && y == 0.0) {
        return 0.0;
    }
    return normaliseDegrees(std::atan2(y, x) * kDeg);
}

bool sphereMoveToward(double& lat, double& lon, double toLat, double toLon, double nm) {
    double total = sphereDistanceNm(lat, lon, toLat, toLon);
    // Also keeps a zero total out of the divisions below.
    if (total <= nm || total <= 0.0) {
        lat = toLat;
        lon = toLon;
        return true;
    }
    if (nm <= 0.0) {
        return false;
    }
    // Spherical interpolation between the two unit vectors.
    double a = total / 60.0 * kRad;
    double f = nm / total;
    // The weights run from 1 and 0 at f = 0 to 0 and 1 at f = 1.
    double wa = std::sin((1.0 - f) * a) / std::sin(a);
    double wb = std::sin(f * a) / std::sin(a);
    double p1 = lat * kRad, l1 = lon * kRad, p2 = toLat * kRad, l2 = toLon * kRad;
    double x = wa * std::cos(p1) * std::cos(l1) + wb * std::cos(p2) * std::cos(l2);
    double y = wa * std::cos(p1) * std::sin(l1) + wb * std::cos(p2) * std::sin(l2);
    double z = wa * std::sin(p1) + wb * std::sin(p2);
    lat = std::atan2(z, std::sqrt(x * x + y * y)) * kDeg;
    lon = std::atan2(y, x) * kDeg;
    return false;
}

}  // namespace sim
