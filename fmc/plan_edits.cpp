// Flight plan edits: written into the GPS module; the next sync brings them into the mirror.
#include "fmc/plan_edits.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "fmc/entry.h"
#include "fmc/fmc.h"
#include "gauge/log.h"
#include "gauge/simulator.h"
#include "nav/convert.h"
#include "nav/format.h"
#include "nav/geo.h"
#include "textutil/bounded.h"

namespace fmc {

int32_t userWaypointCounter = 1;

namespace {

// A place / bearing / distance point lies at most half the earth's circumference away.
constexpr double kMaxPbdDistanceNm = 10800.0;

}  // namespace

// Tries the meanings of a line key in a fixed order: a pending delete, then an empty scratchpad,
// then the scratchpad as an insertion at index. One field is an ident, two fields led by N or S
// and by W or E are a position, and the rest is read as place, bearing and distance.
void FMC::flightPlanLineKey(uint32_t index) {
    if (gpsBridge == nullptr) {
        return;
    }
    // Delete mode wins over text in the scratchpad and lasts for a single key press.
    if (deleteMode) {
        gpsBridge->setNumber("FlightPlanDeleteWaypoint", index);
        deleteMode = false;
        return;
    }
    if (textutil::isEmpty(scratchpad)) {
        openWaypointPage(static_cast<int32_t>(index));
        return;
    }
    // Kept in a member because insertFacility and addUserWaypoint take the position from it, not
    // from an argument.
    insertIndex = index;
    EntryFields f = splitEntry(scratchpad, entrySeparator);
    if (f.count == 0) {
        setMessage("FORMAT ERROR");
        return;
    }
    if (f.count == 1) {
        searchIdent(f.a, "VNW", kInsertSearch);
        return;
    }
    // Both letters are tested, since a place ident may itself begin with N or S; its second field
    // is then a bearing, which starts with a digit.
    if ((f.a[0] == 'N' || f.a[0] == 'S') && (f.b[0] == 'W' || f.b[0] == 'E')) {
        logLine("Lat/Long entered");
        long long latDegrees = 0;
        long long lonDegrees = 0;
        double latMinutes = 0.0;
        double lonMinutes = 0.0;
        if (!readDegreesMinutes(f.a, latDegrees, latMinutes) ||
            !readDegreesMinutes(f.b, lonDegrees, lonMinutes)) {
            setMessage("FORMAT ERROR");
            return;
        }
        // A message that is still set blocks the insertion.
        if (!textutil::isEmpty(message)) {
            return;
        }
        // Without this an entry such as N4727.6/W12218.3 would put a waypoint at 4727 degrees.
        if (!(latMinutes >= 0.0 && latMinutes < 60.0) ||
            !(lonMinutes >= 0.0 && lonMinutes < 60.0) || latDegrees > 90 || lonDegrees > 180) {
            setMessage("ENTRY OUT OF RANGE");
            return;
        }
        // Degrees and minutes become decimal degrees: 47 and 27.6 give 47.46.
        double latitude = static_cast<double>(latDegrees) + latMinutes / 60.0;
        double longitude = static_cast<double>(lonDegrees) + lonMinutes / 60.0;
        // Needed besides the test above: 90 degrees and 0.1 minutes pass that one but lie beyond
        // the pole.
        if (latitude > 90.0 || longitude > 180.0) {
            setMessage("ENTRY OUT OF RANGE");
            return;
        }
        if (f.a[0] == 'S') {
            latitude = -latitude;
        }
        if (f.b[0] == 'W') {
            longitude = -longitude;
        }
        logLine("Waypoint Pos = %.4f / %.4f", latitude, longitude);
        insertLatLong(latitude, longitude);
        return;
    }
    logLine("Place/Bearing/Distance entered");
    // Bearing and distance go into members before the search, because startPlaceBearingDistance
    // and finishPlaceBearingDistance read them there. Both 0 and 360 are accepted; a two-field
    // entry that was no position fails here on the field count.
    pbdBearing = leadingInteger(f.b);
    if (pbdBearing < 0 || pbdBearing > 360 || f.count < 3) {
        setMessage("FORMAT ERROR");
        return;
    }
    double distance = 0.0;
    // "INF" and "NAN" are no numbers; "1E39" is one, but no distance.
    if (!readDecimal(f.c, distance) || distance < 0.0 || distance > kMaxPbdDistanceNm) {
        pbdDistance = -1.0f;
        setMessage("FORMAT ERROR");
        return;
    }
    pbdDistance = static_cast<float>(distance);
    searchIdent(f.a, "VNW", kPlaceBearingDistanceSearch);
}

namespace {

// Steps shared by the two user-waypoint insertions: the new point goes in at insertIndex and the
// active waypoint keeps its index.
void addUserWaypoint(FMC& fmc, const char* name, double latitude, double longitude) {
    // Not tested for null: both callers return early without a bridge.
    nav::GpsBridge& gps = *fmc.gpsBridge;
    // Read before the insertion and written back after it, since adding a waypoint can move the
    // active index.
    double active = gps.getNumber("FlightPlanActiveWaypoint");
    // Position and name must be set first; writing FlightPlanAddWaypoint is what inserts the point
    // they describe.
    gps.setNumber("FlightPlanNewWaypointLatitude", latitude);
    gps.setNumber("FlightPlanNewWaypointLongitude", longitude);
    gps.setString("FlightPlanNewWaypointIdent", name);
    gps.setNumber("FlightPlanAddWaypoint", fmc.insertIndex);
    gps.setNumber("FlightPlanActiveWaypoint", active);
    logLine("Inserted.");
    fmc.clearScratchpad();
    fmc.showPage(fmc::PageRole::FlightPlan);
}

}  // namespace

void FMC::insertLatLong(double latitude, double longitude) {
    if (gpsBridge == nullptr) {
        return;
    }
    char name[24];
    nav::formatText(name, sizeof name, "WPT-%02d", userWaypointCounter);
    // The counter stops at INT32_MAX instead of overflowing; from then on the names repeat.
    if (userWaypointCounter < INT32_MAX) {
        userWaypointCounter += 1;
    }
    addUserWaypoint(*this, name, latitude, longitude);
}

// The facility key alone describes the new waypoint here, where addUserWaypoint sends a name and a
// position. The active index is saved and restored in the same way.
void FMC::insertFacility(const char* icao) {
    if (gpsBridge == nullptr) {
        return;
    }
    logLine("Insertion of %s at index %d", icao, static_cast<int>(insertIndex));
    double active = gpsBridge->getNumber("FlightPlanActiveWaypoint");
    gpsBridge->setString("FlightPlanNewWaypointICAO", icao);
    gpsBridge->setNumber("FlightPlanAddWaypoint", insertIndex);
    gpsBridge->setNumber("FlightPlanActiveWaypoint", active);
    showPage(PageRole::FlightPlan);
}

void FMC::startPlaceBearingDistance(const char* icao) {
    if (gpsBridge == nullptr) {
        return;
    }
    logLine("Starting insertion waypoint located %d\xB0 / %.1fNM of %s", pbdBearing, pbdDistance,
            icao);
    gpsBridge->requestFacility(icao);
    // While activity is not idle, syncFlightPlan starts no airport request of its own, and a check
    // it had pending is forgotten so that it is asked again.
    activity = kPlaceBearingDistance;
}

void FMC::finishPlaceBearingDistance(const nav::NavaidInfo& place, double latitude,
                                     double longitude) {
    if (gpsBridge == nullptr) {
        return;
    }
    double variation = gauge::readVarNumber(gauge::kMagneticVariation);
    // Bearing and variation are added in degrees, negated and turned into radians: 90 and 10 give
    // -100 degrees, about -1.745.
    double course = -(pbdBearing + variation) * nav::kDegToRad;
    nav::Position point{};
    nav::gpsDestination(nav::Position{latitude, longitude}, pbdDistance, course, &point);
    logLine("Computed position: %.4f / %.4f", point.latitude, point.longitude);

    char base[sizeof place.icao];
    nav::keyIdent(base, place.icao);
    char name[sizeof base + 12];
    // Only entries the last sync wrote are compared.
    uint32_t entries = planActive && planWaypoints != nullptr ? planCount : 0;
    // Tries the ident with 1, 2, 3 and so on until no mirrored waypoint has that name. The loop
    // ends because each entry can take only one candidate, so three entries leave one of the first
    // four free.
    for (int32_t n = 1;; ++n) {
        nav::formatText(name, sizeof name, "%s%d", base, n);
        bool taken = false;
        for (uint32_t i = 0; i < entries && !taken; ++i) {
            taken = std::strcmp(planWaypoints[i].ident, name) == 0;
        }
        if (!taken) {
            break;
        }
    }
    logLine("Final name : %s", name);
    addUserWaypoint(*this, name, point.latitude, point.longitude);
}

void FMC::directToEntry() {
    if (gpsBridge == nullptr) {
        return;
    }
    // Set before the search, so that an insertion following it goes in at the active waypoint.
    insertIndex = nav::truncateToCount(gpsBridge->getNumber("FlightPlanActiveWaypoint"));
    searchIdent(scratchpad, "VNW", kDirectToSearch);
}

// Drops the waypoints from the active one up to index, then inserts the aircraft's position as a
// turn point ahead of the target. With 2 active and index 5, three deletions at 2 remove 2, 3 and
// 4; the target slides to 2 and the insertion moves it to 3.
void FMC::directToIndex(uint32_t index) {
    if (gpsBridge == nullptr) {
        return;
    }
    nav::Position aircraft{};
    nav::presentPosition(&aircraft);
    double x = gpsBridge->getNumber("FlightPlanActiveWaypoint");
    uint32_t a = static_cast<uint32_t>(nav::truncateToInt(x));
    // Guards the unsigned subtraction: 3 - 5 would wrap to over four billion deletions.
    if (a < index) {
        for (uint32_t n = index - a; n > 0; --n) {
            gpsBridge->setNumber("FlightPlanDeleteWaypoint", x);
        }
    }
    gpsBridge->setNumber("FlightPlanNewWaypointLatitude", aircraft.latitude);
    gpsBridge->setNumber("FlightPlanNewWaypointLongitude", aircraft.longitude);
    gpsBridge->setString("FlightPlanNewWaypointIdent", turnPointName);
    gpsBridge->setNumber("FlightPlanAddWaypoint", x);
    gpsBridge->setNumber("FlightPlanActiveWaypoint", x);
}

void FMC::createFlightPlan() {
    if (gpsBridge == nullptr) {
        return;
    }
    char key[32];
    // The six blanks fill the region and airport columns of the facility key, so the ident starts
    // at its eighth character.
    nav::formatText(key, sizeof key, "A      %s", arrivalAirport.ident);
    gpsBridge->setString("FlightPlanNewWaypointICAO", key);
    // The order matters: the direct-to makes a plan ending at the arrival, the departure goes in
    // at 1, the arrival at 2 becomes active, and only then is the direct-to's own start at 0
    // deleted.
    gpsBridge->setNumber("FlightPlanDirectToDestination", 1.0);
    nav::formatText(key, sizeof key, "A      %s", departureAirport.ident);
    gpsBridge->setString("FlightPlanNewWaypointICAO", key);
    gpsBridge->setNumber("FlightPlanAddWaypoint", 1.0);
    gpsBridge->setNumber("FlightPlanActiveWaypoint", 2.0);
    gpsBridge->setNumber("FlightPlanDeleteWaypoint", 0.0);
    // Makes the next sync take the plan's cruise altitude even if it equals the last one seen,
    // replacing a typed level.
    newPlanMade = true;
    clearScratchpad();
}

}  // namespace fmc
