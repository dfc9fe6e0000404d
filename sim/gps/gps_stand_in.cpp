/*
 * Plays the part of a GPS module whose state is reached through numbered properties, backed by a
 * navigation database and a flight plan in memory. A name becomes an id by binary search, and
 * reads and writes then branch on that id. Writing a facility key starts a request that update
 * counts down; until it is answered, the facility's values read as 0 or empty text. Plan edits end
 * in planChanged, which rebuilds the leg tables the distance reads use. One mutex guards the
 * changing state, and helpers such as startRequest, sequence and planChanged rely on their caller
 * holding it.
 */
#include "sim/gps/gps_stand_in.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "sim/gps/sphere.h"
#include "textutil/bounded.h"

namespace sim {

// Where this build's navigation data is, in the source tree and beside the programs (a source
// CMake writes, so that this file compiles the same in every clone).
extern const char* const kSimDataSource;
extern const char* const kSimDataCopy;

namespace {

constexpr double kCaptureNm = 0.5;     // the active waypoint counts as passed this close
constexpr double kAbeamNm = 5.0;       // or when abeam of it and behind, this close
constexpr double kVorRangeNm = 150.0;  // how far a receiver picks a station up
constexpr double kNdbRangeNm = 75.0;
// Has static storage, so a pointer to it handed out by readText stays valid after the lock is
// released.
const char kEmpty[] = "";

// Index properties arrive as doubles; anything not a sensible index is no index at all.
bool toIndex(double value, int32_t& out) {
    // The limits also keep the cast below defined, since an int32_t ends near 2.1e9. A fraction is
    // cut off: 2.9 becomes 2 and -0.5 becomes 0, which then counts as a valid index.
    if (!std::isfinite(value) || value < -1.0e9 || value > 1.0e9) {
        return false;
    }
    out = static_cast<int32_t>(value);  // truncation toward zero, as the gauge writes them
    return true;
}

// Byte order of two names, as strcmp, written out: the gauge looks a property up by name for
// every value it reads, and the library's strcmp is intercepted by the sanitizers (and by the
// fuzzer, which would take the stand-in's names for the gauge's comparisons).
constexpr int compareNames(const char* a, const char* b) {
    // Being constexpr, this also serves the compile-time order check below. The bytes are compared
    // unsigned, so a byte of 0x80 or more sorts after ASCII whatever the sign of char.
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<int>(static_cast<unsigned char>(*a)) -
           static_cast<int>(static_cast<unsigned char>(*b));
}

// Two equal neighbours fail the check as well, so a name listed twice stops the build.
// findProperty's binary search depends on this order.
constexpr bool propertiesSorted() {
    for (int32_t i = 1; i < kPropertyCount; ++i) {
        if (compareNames(kPropertyNames[i - 1], kPropertyNames[i]) >= 0) {
            return false;
        }
    }
    return true;
}
static_assert(propertiesSorted(), "property names must stay in byte order");

// The default of 5 is the type userWaypoint gives a point that is not from the database.
int32_t typeOfKind(char kind) {
    switch (kind) {
        case 'A':
            return 1;
        case 'W':
            return 2;
        case 'V':
            return 3;
        case 'N':
            return 4;
        default:
            return 5;
    }
}

}  // namespace

// The index found here is the property's id, and the readers cast it straight to Prop. A new name
// therefore has to take the same place in kPropertyNames as its enumerator has in Prop. Null and
// unknown names give -1, which the read and write methods ignore.
int32_t findProperty(const char* name) {
    if (name == nullptr) {
        return -1;
    }
    int32_t lo = 0;
    int32_t hi = kPropertyCount;
    // The range still to search is lo up to but not including hi. With 10 names the first mid is
    // 5: a name sorting after it moves lo to 6, one sorting before it moves hi to 5, and lo
    // meeting hi means not found.
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        int c = compareNames(kPropertyNames[mid], name);
        if (c == 0) {
            return mid;
        }
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return -1;
}

std::string GpsStandIn::defaultDataFolder() {
    // An explicit folder first, then the source tree, then the copy beside the programs.
    const char* env = std::getenv("TAVISK_SIM_DATA");
    // An empty variable counts as unset. A folder named here is returned without looking whether
    // it exists, unlike the two build folders below.
    if (env != nullptr && env[0] != '\0') {
        return env;
    }
    // The error_code overload makes a path that cannot be examined count as no directory instead
    // of throwing.
    std::error_code ec;
    for (const char* dir : {kSimDataSource, kSimDataCopy}) {
        if (dir[0] != '\0' && std::filesystem::is_directory(dir, ec)) {
            return dir;
        }
    }
    // With neither folder present the source path is returned all the same, and the failure shows
    // when the data is loaded from it.
    return kSimDataSource;
}

GpsStandIn::GpsStandIn(const std::string& dataFolder) {
    // After a failed load the database is replaced by an empty, finished one, so whatever was read
    // so far is not used. The object still works: lookups find nothing, the built-in plan stays
    // empty, and databaseError_ keeps the reason.
    if (!database_.loadFolder(dataFolder, databaseError_)) {
        database_ = NavDatabase{};
        database_.finish();
    }
    loadBuiltInPlan();
}

// Takes a database made by the caller and finishes it here. Unlike the constructor above, it loads
// no built-in plan.
GpsStandIn::GpsStandIn(NavDatabase database) : database_(std::move(database)) {
    database_.finish();
}

// ---------------------------------------------------------------- property directory

bool GpsStandIn::propertyId(const char* name, int32_t& id) {
    // The id is set on failure too, to -1, so a caller that ignores the result still holds an id
    // that reads and writes turn away.
    id = findProperty(name);
    return id >= 0;
}

const char* GpsStandIn::propertyName(int32_t id) {
    return id >= 0 && id < kPropertyCount ? kPropertyNames[id] : nullptr;
}

// ---------------------------------------------------------------- requests

void GpsStandIn::startRequest(RequestKind kind, const char* key) {
    // Indexed by RequestKind, so the entries must follow the enumerators' order. The airport, VOR
    // and NDB properties each look up one kind of facility, while the general facility property
    // accepts four.
    static const char* const kinds[kRequestKinds] = {"A", "V", "N", "AVNW"};
    Request& r = requests_[kind];
    // An unknown key gives null but still starts a request below. Its values then stay empty just
    // as those of a request still waiting do.
    const NavFacility* f = database_.findKey(key, kinds[kind]);
    // Writing the key of the facility already asked for keeps that request as it stands: a
    // caller that polls by writing the key again must not restart the wait.
    bool same =
        r.active && ((f != nullptr && f == r.facility) ||
                     (f == nullptr && r.facility == nullptr && std::strcmp(r.key, key) == 0));
    // Done before the early return, so reading the key property gives the latest text written even
    // when the running request is kept.
    textutil::copyText(r.key, key);
    if (same) {
        return;
    }
    r.facility = f;
    // With a delay of 2, the first update leaves 1 and the second 0, at which point the answer
    // shows. With a delay of 0 the answer is there at once.
    r.remaining = delay_;
    r.active = true;
    // A new airport starts again at its first runway and frequency. Writing the same airport once
    // more returned above, so it keeps the selection.
    if (kind == kAirport) {
        currentRunway_ = 0;
        currentFrequency_ = 0;
    }
}

// Null stands for three cases callers cannot tell apart: nothing requested, still waiting, or a
// key the database does not know.
const NavFacility* GpsStandIn::answered(RequestKind kind) const {
    const Request& r = requests_[kind];
    return r.active && r.remaining == 0 ? r.facility : nullptr;
}

// Runways of all airports share one array, and an airport holds its first position and count. With
// firstRunway 40 and runwayCount 3, selection 2 gives element 42 and selection 3 gives null. The
// check belongs here because writeNumber stores the selection without comparing it to the count.
const NavRunway* GpsStandIn::currentRunway() const {
    const NavFacility* f = answered(kAirport);
    const NavAirport* a = f != nullptr ? database_.airport(*f) : nullptr;
    if (a == nullptr || currentRunway_ < 0 ||
        static_cast<uint32_t>(currentRunway_) >= a->runwayCount) {
        return nullptr;
    }
    return &database_.runways()[a->firstRunway + static_cast<uint32_t>(currentRunway_)];
}

// Works like currentRunway on the shared frequency array. It too depends on the airport request
// being answered, so the selection has no effect while that request waits.
const NavFrequency* GpsStandIn::currentFrequency() const {
    const NavFacility* f = answered(kAirport);
    const NavAirport* a = f != nullptr ? database_.airport(*f) : nullptr;
    if (a == nullptr || currentFrequency_ < 0 ||
        static_cast<uint32_t>(currentFrequency_) >= a->frequencyCount) {
        return nullptr;
    }
    return &database_.frequencies()[a->firstFrequency + static_cast<uint32_t>(currentFrequency_)];
}

// ---------------------------------------------------------------- search

void GpsStandIn::runSearch() {
    if (searchOverridden_) {
        // The override replaces the database's result whatever the search text is, cut to the same
        // maximum number of matches.
        matchCount_ = std::min(searchOverride_.size(), kMaxMatches);
    } else {
        matchCount_ = database_.search(searchText_, searchKinds_, matches_, kMaxMatches);
    }
    // Each search selects its first match, so the current key can be read without writing a match
    // index first. No match leaves nothing selected.
    selectedMatch_ = matchCount_ > 0 ? 0 : kNoSelection;
}

// ---------------------------------------------------------------- reads

void GpsStandIn::readNumber(int32_t id, double& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set before the checks, so a bad id, a waiting request or a selection out of range reads as
    // 0.0 rather than leaving the caller's old value.
    out = 0.0;
    if (id < 0 || id >= kPropertyCount) {
        return;
    }
    auto p = static_cast<Prop>(id);
    switch (p) {
        case Prop::FacilityLatitude:
        case Prop::FacilityLongitude:
            if (const NavFacility* f = answered(kFacility)) {
                out = p == Prop::FacilityLatitude ? f->latitude : f->longitude;
            }
            return;
        case Prop::WaypointAirportLatitude:
        case Prop::WaypointAirportLongitude:
        case Prop::WaypointAirportElevation:
        case Prop::WaypointAirportMagneticVariation:
        case Prop::WaypointAirportRunwaysNumber:
        case Prop::WaypointAirportFrequenciesNumber: {
            // These values come from the airport's own record, found through its facility. Without
            // an answered request, or without such a record, the 0.0 set above stands.
            const NavFacility* f = answered(kAirport);
            const NavAirport* a = f != nullptr ? database_.airport(*f) : nullptr;
            if (a == nullptr) {
                return;
            }
            if (p == Prop::WaypointAirportLatitude) {
                out = a->latitude;
            } else if (p == Prop::WaypointAirportLongitude) {
                out = a->longitude;
            } else if (p == Prop::WaypointAirportElevation) {
                out = a->elevation;
            } else if (p == Prop::WaypointAirportMagneticVariation) {
                out = a->magneticVariation;
            } else if (p == Prop::WaypointAirportRunwaysNumber) {
                out = a->runwayCount;
            } else {
                out = a->frequencyCount;
            }
            return;
        }
        case Prop::WaypointAirportCurrentRunway:
            // The selection reads back as it was written, even when it lies past the last runway;
            // the runway's own values then read as 0.
            out = currentRunway_;
            return;
        case Prop::WaypointAirportCurrentFrequency:
            out = currentFrequency_;
            return;
        case Prop::WaypointAirportRunwayLatitude:
        case Prop::WaypointAirportRunwayLongitude:
        case Prop::WaypointAirportRunwayElevation:
        case Prop::WaypointAirportRunwayDirection:
        case Prop::WaypointAirportRunwayLength:
        case Prop::WaypointAirportRunwayWidth: {
            const NavRunway* r = currentRunway();
            if (r == nullptr) {
                return;
            }
            if (p == Prop::WaypointAirportRunwayLatitude) {
                out = r->latitude;
            } else if (p == Prop::WaypointAirportRunwayLongitude) {
                out = r->longitude;
            } else if (p == Prop::WaypointAirportRunwayElevation) {
                out = r->elevation;
            } else if (p == Prop::WaypointAirportRunwayDirection) {
                out = r->direction;
            } else if (p == Prop::WaypointAirportRunwayLength) {
                out = r->length;
            } else {
                out = r->width;
            }
            return;
        }
        case Prop::WaypointAirportFrequencyType:
        case Prop::WaypointAirportFrequencyValue:
            if (const NavFrequency* fr = currentFrequency()) {
                out = p == Prop::WaypointAirportFrequencyType ? fr->type : fr->hertz;
            }
            return;
        case Prop::WaypointVorLatitude:
        case Prop::WaypointVorLongitude:
        case Prop::WaypointVorElevation:
        case Prop::WaypointVorFrequency:
        case Prop::WaypointNdbLatitude:
        case Prop::WaypointNdbLongitude:
        case Prop::WaypointNdbElevation:
        case Prop::WaypointNdbFrequency: {
            // Both station types share this branch because their values lie in the same facility
            // fields. The test decides which of the two requests has to be answered.
            bool vor = p == Prop::WaypointVorLatitude || p == Prop::WaypointVorLongitude ||
                       p == Prop::WaypointVorElevation || p == Prop::WaypointVorFrequency;
            const NavFacility* f = answered(vor ? kVor : kNdb);
            if (f == nullptr) {
                return;
            }
            if (p == Prop::WaypointVorLatitude || p == Prop::WaypointNdbLatitude) {
                out = f->latitude;
            } else if (p == Prop::WaypointVorLongitude || p == Prop::WaypointNdbLongitude) {
                out = f->longitude;
            } else if (p == Prop::WaypointVorElevation || p == Prop::WaypointNdbElevation) {
                out = f->elevation;
            } else {
                out = f->frequency;
            }
            return;
        }
        case Prop::IcaoSearchMatchedIcaosNumber:
            out = static_cast<double>(matchCount_);
            return;
        case Prop::IcaoSearchMatchedIcao:
            // After a search without matches this is kNoSelection, not a usable index.
            out = selectedMatch_;
            return;
        default:
            // Plan properties are handled apart. An id that planNumber does not know either, such
            // as a text property, gives 0.
            out = planNumber(id);
            return;
    }
}

// Distance still to fly to a waypoint: straight to the active one, then along the legs. With
// cumulative distances 0, 10, 25 and 45, waypoint 1 active and the aircraft 4 nm from it, waypoint
// 3 is 4 + 45 - 10 = 39 nm away. Waypoints before the active one give 0. The mean of the legs is
// not needed, as cumulative_ already holds their running sum.
double GpsStandIn::alongPlanNm(std::size_t index) const {
    if (plan_.empty() || index >= plan_.size() || static_cast<int32_t>(index) < active_) {
        return 0.0;
    }
    const GpsPlanWaypoint& target = plan_[static_cast<std::size_t>(active_)];
    double direct = sphereDistanceNm(aircraft_.latitude, aircraft_.longitude, target.latitude,
                                     target.longitude);
    return direct + cumulative_[index] - cumulative_[static_cast<std::size_t>(active_)];
}

double GpsStandIn::planNumber(int32_t id) const {
    auto p = static_cast<Prop>(id);
    // These properties belong to the plan as a whole and need no selected waypoint, so they are
    // answered before the selection is checked.
    switch (p) {
        case Prop::FlightPlanWaypointsNumber:
            return static_cast<double>(plan_.size());
        case Prop::FlightPlanIsActiveFlightPlan:
            // An empty plan reads as not active even if the flag was written as set.
            return planActive_ && !plan_.empty() ? 1.0 : 0.0;
        case Prop::FlightPlanIsActiveWaypointLocked:
            return locked_ ? 1.0 : 0.0;
        case Prop::FlightPlanActiveWaypoint:
            return active_;
        case Prop::FlightPlanCruisingAltitude:
            return cruise_;
        case Prop::FlightPlanWaypointIndex:
            return selected_;
        case Prop::FlightPlanNewWaypointLatitude:
            return newLatitude_;
        case Prop::FlightPlanNewWaypointLongitude:
            return newLongitude_;
        case Prop::FlightPlanWaypointRemainingTotalDistance:
            // The empty plan is tested first because size() - 1 would wrap. The tables are in
            // nautical miles while the property is in metres, hence the factor.
            return plan_.empty() ? 0.0 : alongPlanNm(plan_.size() - 1) * kMetresPerNm;
        default:
            break;
    }
    // The write of the waypoint index accepts values outside the plan, and the plan may have
    // shrunk since, so the range is checked at each read.
    if (selected_ < 0 || static_cast<std::size_t>(selected_) >= plan_.size()) {
        return 0.0;
    }
    auto i = static_cast<std::size_t>(selected_);
    const GpsPlanWaypoint& w = plan_[i];
    // The leg values describe the leg that ends at the selected waypoint, so the first waypoint
    // has course and distance 0.
    switch (p) {
        case Prop::FlightPlanWaypointLatitude:
            return w.latitude;
        case Prop::FlightPlanWaypointLongitude:
            return w.longitude;
        case Prop::FlightPlanWaypointAltitude:
            return w.altitude;
        case Prop::FlightPlanWaypointType:
            return w.type;
        case Prop::FlightPlanWaypointMagneticHeading:
            return legCourse_[i];
        case Prop::FlightPlanWaypointDistance:
            return legDistance_[i] * kMetresPerNm;
        case Prop::FlightPlanWaypointRemainingDistance:
            return alongPlanNm(i) * kMetresPerNm;
        default:
            return 0.0;
    }
}

void GpsStandIn::readText(int32_t id, const char*& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Null remains for a bad id and for number properties. A known text property that has no value
    // at the moment gives kEmpty instead.
    out = nullptr;
    if (id < 0 || id >= kPropertyCount) {
        return;
    }
    auto p = static_cast<Prop>(id);
    switch (p) {
        case Prop::FacilityICAO:
            // The text is not copied: out points into this object's own storage, so a later write
            // can change what it shows. Keys are readable at once, without waiting for the request
            // to be answered.
            out = requests_[kFacility].key;
            return;
        case Prop::WaypointAirportICAO:
            out = requests_[kAirport].key;
            return;
        case Prop::WaypointVorICAO:
            out = requests_[kVor].key;
            return;
        case Prop::WaypointNdbICAO:
            out = requests_[kNdb].key;
            return;
        case Prop::FacilityIdent:
        case Prop::FacilityName:
        case Prop::WaypointAirportIdent:
        case Prop::WaypointAirportName:
        case Prop::WaypointVorIdent:
        case Prop::WaypointVorName:
        case Prop::WaypointNdbIdent:
        case Prop::WaypointNdbName: {
            // The property decides twice: first which request has to be answered, then whether its
            // name or its ident is wanted.
            RequestKind kind = p == Prop::FacilityIdent || p == Prop::FacilityName ? kFacility
                               : p == Prop::WaypointAirportIdent || p == Prop::WaypointAirportName
                                   ? kAirport
                               : p == Prop::WaypointVorIdent || p == Prop::WaypointVorName ? kVor
                                                                                           : kNdb;
            const NavFacility* f = answered(kind);
            bool name = p == Prop::FacilityName || p == Prop::WaypointAirportName ||
                        p == Prop::WaypointVorName || p == Prop::WaypointNdbName;
            out = f == nullptr ? kEmpty : name ? f->name : f->ident;
            return;
        }
        case Prop::WaypointAirportRunwayDesignation: {
            const NavRunway* r = currentRunway();
            out = r != nullptr ? r->designation : kEmpty;
            return;
        }
        case Prop::WaypointAirportFrequencyName: {
            const NavFrequency* f = currentFrequency();
            out = f != nullptr ? f->name : kEmpty;
            return;
        }
        case Prop::IcaoSearchStartCursor:
            out = searchKinds_;
            return;
        case Prop::IcaoSearchEnterChar:
            out = searchText_;
            return;
        case Prop::IcaoSearchCurrentIcao:
            // The selection can be kNoSelection or a value the caller wrote, so it is checked
            // against the current matches before it is used as an index.
            if (selectedMatch_ < 0 || static_cast<std::size_t>(selectedMatch_) >= matchCount_) {
                out = kEmpty;
            } else if (searchOverridden_) {
                out = searchOverride_[static_cast<std::size_t>(selectedMatch_)].c_str();
            } else {
                // A database search leaves positions in the facility array in matches_, so the key
                // is fetched through it; override entries are the keys themselves.
                out = database_.facilities()[matches_[selectedMatch_]].key;
            }
            return;
        default:
            out = planText(id);
            return;
    }
}

const char* GpsStandIn::planText(int32_t id) const {
    auto p = static_cast<Prop>(id);
    switch (p) {
        case Prop::FlightPlanDescription:
            return description_.c_str();
        case Prop::FlightPlanTitle:
            return title_.c_str();
        case Prop::FlightPlanNewWaypointICAO:
            return newIcao_;
        case Prop::FlightPlanNewWaypointIdent:
            return newIdent_;
        case Prop::FlightPlanWaypointICAO:
        case Prop::FlightPlanWaypointIdent:
        case Prop::FlightPlanWaypointAirwayIdent: {
            if (selected_ < 0 || static_cast<std::size_t>(selected_) >= plan_.size()) {
                return kEmpty;
            }
            const GpsPlanWaypoint& w = plan_[static_cast<std::size_t>(selected_)];
            return p == Prop::FlightPlanWaypointICAO    ? w.icao
                   : p == Prop::FlightPlanWaypointIdent ? w.ident
                                                        : w.airway;
        }
        default:
            return nullptr;  // a number property
    }
}

// ---------------------------------------------------------------- writes

void GpsStandIn::logWrite(int32_t id, bool isText, double number, const char* text) {
    // The log is a ring and writeTotal_ keeps counting past its size. Were it to have 4 slots, the
    // fifth write, number 4 from zero, would replace slot 0. writes uses the same total to find
    // the oldest entry kept.
    GpsWrite& w = writeLog_[writeTotal_ % kWriteLogSize];
    w.id = id;
    w.isText = isText;
    w.number = number;
    textutil::copyText(w.text, text);
    ++writeTotal_;
}

void GpsStandIn::writeNumber(int32_t id, double value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (id < 0 || id >= kPropertyCount) {
        return;
    }
    // Logged before the value is examined, so the log also shows writes that are then refused or
    // that go to a property which cannot be written. Ids out of range are not logged.
    logWrite(id, false, value, nullptr);
    int32_t index = 0;
    switch (static_cast<Prop>(id)) {
        case Prop::WaypointAirportCurrentRunway:
            // A value that is no index leaves the previous selection in place. Whether the airport
            // has that many runways is left to currentRunway, as the airport may change later.
            if (toIndex(value, index)) {
                currentRunway_ = index;
            }
            return;
        case Prop::WaypointAirportCurrentFrequency:
            if (toIndex(value, index)) {
                currentFrequency_ = index;
            }
            return;
        case Prop::IcaoSearchMatchedIcao:
            if (toIndex(value, index)) {
                selectedMatch_ = index;
            }
            return;
        case Prop::FlightPlanWaypointIndex:
            if (toIndex(value, index)) {
                selected_ = index;
            }
            return;
        case Prop::FlightPlanActiveWaypoint:
            // Unlike the selections above, this index must lie within the plan, because
            // alongPlanNm uses it on the plan without a further check. The leg tables do not
            // depend on it, so planChanged is not needed.
            if (toIndex(value, index) && index >= 0 &&
                static_cast<std::size_t>(index) < plan_.size()) {
                active_ = index;
            }
            return;
        case Prop::FlightPlanIsActiveWaypointLocked:
            locked_ = value != 0.0;
            return;
        case Prop::FlightPlanIsActiveFlightPlan:
            planActive_ = value != 0.0;
            return;
        case Prop::FlightPlanCruisingAltitude:
            if (std::isfinite(value)) {
                cruise_ = value;
            }
            return;
        case Prop::FlightPlanNewWaypointLatitude:
            newLatitude_ = value;
            // The latest write decides what an insert or direct-to uses: a position or ident
            // selects a user waypoint, an ICAO key a facility. A caller that writes a key and then
            // a latitude gets a user waypoint.
            newIsFacility_ = false;
            return;
        case Prop::FlightPlanNewWaypointLongitude:
            newLongitude_ = value;
            newIsFacility_ = false;
            return;
        case Prop::FlightPlanAddWaypoint:
            // The value written is the position in the plan at which the prepared waypoint goes
            // in.
            addPreparedWaypoint(value);
            return;
        case Prop::FlightPlanDeleteWaypoint:
            deleteWaypoint(value);
            return;
        case Prop::FlightPlanDirectToDestination:
            // The property acts as a trigger: a non-zero value starts the direct-to, and writing 0
            // has no effect beyond the log.
            if (value != 0.0) {
                directToDestination();
            }
            return;
        default:
            return;  // read-only or a text property
    }
}

void GpsStandIn::writeText(int32_t id, const char* value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (id < 0 || id >= kPropertyCount) {
        return;
    }
    // Null is handled as an empty text, so the log and the cases below can rely on a real string.
    if (value == nullptr) {
        value = kEmpty;
    }
    logWrite(id, true, 0.0, value);
    switch (static_cast<Prop>(id)) {
        case Prop::WaypointAirportICAO:
            startRequest(kAirport, value);
            return;
        case Prop::WaypointVorICAO:
            startRequest(kVor, value);
            return;
        case Prop::WaypointNdbICAO:
            startRequest(kNdb, value);
            return;
        case Prop::FacilityICAO:
            startRequest(kFacility, value);
            return;
        case Prop::IcaoSearchStartCursor: {
            // Writing the kinds begins a new search: the text entered so far, the match count and
            // the selection are all reset. The loop stops one short of the buffer to leave room
            // for the NUL, and excess letters are dropped.
            std::size_t n = 0;
            for (const char* c = value; *c != '\0' && n + 1 < sizeof searchKinds_; ++c) {
                // The cast matters because toupper is undefined for a negative char.
                searchKinds_[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
            }
            searchKinds_[n] = '\0';
            searchText_[0] = '\0';
            matchCount_ = 0;
            selectedMatch_ = kNoSelection;
            return;
        }
        case Prop::IcaoSearchEnterChar: {
            // Letters join those already entered: "K" followed by "se" searches for "KSE". Several
            // may come in one write, and once the buffer is full the rest are dropped. The search
            // is run again after each write.
            std::size_t n = std::strlen(searchText_);
            for (const char* c = value; *c != '\0' && n + 1 < sizeof searchText_; ++c) {
                searchText_[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
            }
            searchText_[n] = '\0';
            runSearch();
            return;
        }
        case Prop::FlightPlanNewWaypointICAO:
            textutil::copyText(newIcao_, value);
            newIsFacility_ = true;
            return;
        case Prop::FlightPlanNewWaypointIdent:
            textutil::copyText(newIdent_, value);
            newIsFacility_ = false;
            return;
        case Prop::FlightPlanDescription:
            description_ = value;
            return;
        case Prop::FlightPlanTitle:
            title_ = value;
            return;
        default:
            return;
    }
}

// ---------------------------------------------------------------- plan edits

bool GpsStandIn::facilityWaypoint(const char* key, GpsPlanWaypoint& out) const {
    // No kinds are given, so a plan takes whatever facility the key names. On an unknown key out
    // is left untouched.
    const NavFacility* f = database_.findKey(key);
    if (f == nullptr) {
        return false;
    }
    out = GpsPlanWaypoint{};
    textutil::copyText(out.icao, f->key);
    textutil::copyText(out.ident, f->ident);
    out.latitude = f->latitude;
    out.longitude = f->longitude;
    out.altitude = f->elevation;
    out.type = typeOfKind(f->kind);
    return true;
}

// The ICAO key and airway stay empty and the altitude 0, since such a point has no database record
// behind it.
GpsPlanWaypoint GpsStandIn::userWaypoint(const char* ident, double latitude, double longitude) {
    GpsPlanWaypoint w{};
    textutil::copyText(w.ident, ident);
    w.latitude = latitude;
    w.longitude = longitude;
    w.type = 5;
    return w;
}

void GpsStandIn::addPreparedWaypoint(double value) {
    int32_t index = 0;
    if (!toIndex(value, index) || index < 0) {
        return;
    }
    GpsPlanWaypoint w{};
    if (newIsFacility_) {
        if (!facilityWaypoint(newIcao_, w)) {
            return;  // a key the database does not know inserts nothing
        }
    } else {
        w = userWaypoint(newIdent_, newLatitude_, newLongitude_);
    }
    // An index past the end appends: in a plan of 3 waypoints, 9 becomes 3.
    auto at = std::min(static_cast<std::size_t>(index), plan_.size());
    bool wasEmpty = plan_.empty();
    plan_.insert(plan_.begin() + static_cast<std::ptrdiff_t>(at), w);
    // The waypoint after the new one now ends a different leg: its airway no longer applies.
    if (at + 1 < plan_.size()) {
        plan_[at + 1].airway[0] = '\0';
    }
    // The first waypoint makes the plan active. Otherwise an insert at or before the active
    // waypoint moves it up by one: with 2 active, an insert at 1 makes it 3.
    if (wasEmpty) {
        active_ = 0;
        planActive_ = true;
    } else if (static_cast<int32_t>(at) <= active_) {
        ++active_;  // the active waypoint stays the same waypoint
    }
    // Needed after each change of the waypoints, because the leg tables must have as many entries
    // as the plan when they are indexed.
    planChanged();
}

void GpsStandIn::deleteWaypoint(double value) {
    int32_t index = 0;
    if (!toIndex(value, index) || index < 0 || static_cast<std::size_t>(index) >= plan_.size()) {
        return;
    }
    auto at = static_cast<std::size_t>(index);
    plan_.erase(plan_.begin() + index);
    // The waypoint that moved into the gap now ends a leg from a different start, so its airway is
    // cleared.
    if (at < plan_.size()) {
        plan_[at].airway[0] = '\0';
    }
    // Deleting an earlier waypoint shifts the active one down. Deleting the active one leaves the
    // index, which then names the waypoint after it. If it was the last, planChanged moves the
    // index back: with 2 of 3 deleted, it becomes 1.
    if (index < active_) {
        --active_;
    }
    planChanged();
}

void GpsStandIn::directToDestination() {
    // The destination is worked out before the plan is touched, so an unknown key leaves the old
    // plan complete.
    GpsPlanWaypoint destination{};
    if (newIsFacility_) {
        if (!facilityWaypoint(newIcao_, destination)) {
            return;
        }
    } else {
        destination = userWaypoint(newIdent_, newLatitude_, newLongitude_);
    }
    plan_.clear();
    // The leg starts where the aircraft was at the last update or move, and waypoint 1 is active
    // so that this leg is the one flown. Description and title are cleared with the plan they
    // belonged to, while the cruising altitude is kept.
    plan_.push_back(userWaypoint("PPOS", aircraft_.latitude, aircraft_.longitude));
    plan_.push_back(destination);
    active_ = 1;
    planActive_ = true;
    description_.clear();
    title_.clear();
    planChanged();
}

// Rebuilds the leg tables from nothing and then brings the active index back into the plan. Entry
// i belongs to the leg from waypoint i - 1 to i, so entry 0 stays 0.
void GpsStandIn::planChanged() {
    std::size_t n = plan_.size();
    legCourse_.assign(n, 0.0);
    legDistance_.assign(n, 0.0);
    cumulative_.assign(n, 0.0);
    for (std::size_t i = 1; i < n; ++i) {
        const GpsPlanWaypoint& a = plan_[i - 1];
        const GpsPlanWaypoint& b = plan_[i];
        double trueCourse = sphereCourse(a.latitude, a.longitude, b.latitude, b.longitude);
        // The variation at the start of the leg is subtracted from the true course: 90 with a
        // variation of 15 gives 75, while 5 with 15 gives -10, which is normalised to 350.
        legCourse_[i] =
            normaliseDegrees(trueCourse - database_.magneticVariation(a.latitude, a.longitude));
        legDistance_[i] = sphereDistanceNm(a.latitude, a.longitude, b.latitude, b.longitude);
        cumulative_[i] = cumulative_[i - 1] + legDistance_[i];
    }
    // An empty plan cannot be active. Otherwise an index outside the plan moves to its nearest
    // end, which callers such as setPlan and setActiveWaypoint count on.
    if (n == 0) {
        active_ = 0;
        planActive_ = false;
    } else if (active_ >= static_cast<int32_t>(n)) {
        active_ = static_cast<int32_t>(n) - 1;
    } else if (active_ < 0) {
        active_ = 0;
    }
}

// ---------------------------------------------------------------- simulation

void GpsStandIn::update(const AircraftState& aircraft) {
    std::lock_guard<std::mutex> lock(mutex_);
    aircraft_ = aircraft;
    ++updates_;
    for (Request& r : requests_) {
        if (r.active && r.remaining > 0) {
            --r.remaining;
        }
    }
    sequence();
}

void GpsStandIn::sequence() {
    // The last waypoint stays active however close the aircraft comes, as there is no next one to
    // move to. A locked waypoint or an inactive plan also stops the advance.
    if (!planActive_ || locked_ || plan_.size() < 2 || active_ < 0 ||
        static_cast<std::size_t>(active_) + 1 >= plan_.size()) {
        return;
    }
    const GpsPlanWaypoint& target = plan_[static_cast<std::size_t>(active_)];
    double d = sphereDistanceNm(aircraft_.latitude, aircraft_.longitude, target.latitude,
                                target.longitude);
    bool passed = d <= kCaptureNm;
    // The abeam test needs the waypoint before the active one to know the leg's direction, so with
    // waypoint 0 active the capture distance alone counts.
    if (!passed && active_ > 0 && d <= kAbeamNm) {
        // Beyond the line through the waypoint square to the leg: the aircraft has passed it.
        const GpsPlanWaypoint& from = plan_[static_cast<std::size_t>(active_) - 1];
        double back =
            sphereCourse(target.latitude, target.longitude, from.latitude, from.longitude);
        double toAircraft = sphereCourse(target.latitude, target.longitude, aircraft_.latitude,
                                         aircraft_.longitude);
        // The angle at the waypoint between the way back along the leg and the aircraft, folded
        // into 0 to 180. On a northbound leg the way back is 180: an aircraft on course 10 from
        // the waypoint gives 170 and has passed, one on course 200 gives 20 and has not.
        double diff = std::fabs(normaliseDegrees(toAircraft - back + 180.0) - 180.0);
        passed = diff > 90.0;
    }
    if (passed) {
        // At most one waypoint is passed per update; with several close together, the following
        // updates take the others.
        ++active_;
    }
}

// Moves the caller's aircraft toward the active waypoint. It does not change the active waypoint
// itself; that is left to the next update.
void GpsStandIn::flyActiveLeg(AircraftState& aircraft, double seconds, double speedKt) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (planActive_ && !plan_.empty() && active_ >= 0 &&
        static_cast<std::size_t>(active_) < plan_.size() && seconds > 0.0 && speedKt > 0.0 &&
        std::isfinite(seconds * speedKt)) {
        const GpsPlanWaypoint& target = plan_[static_cast<std::size_t>(active_)];
        // Knots times seconds over 3600 gives nautical miles: 360 kt for 10 s is 1 nm.
        sphereMoveToward(aircraft.latitude, aircraft.longitude, target.latitude, target.longitude,
                         speedKt * seconds / 3600.0);
    }
    // The position is taken over even when nothing moved, so distance reads match the caller's
    // aircraft before the next update. The other aircraft values are left alone.
    aircraft_.latitude = aircraft.latitude;
    aircraft_.longitude = aircraft.longitude;
}

// Puts the caller's aircraft and the stored one on the plan's first waypoint. With an empty plan
// both are left as they were.
bool GpsStandIn::startPosition(AircraftState& aircraft) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (plan_.empty()) {
        return false;
    }
    aircraft.latitude = plan_.front().latitude;
    aircraft.longitude = plan_.front().longitude;
    aircraft_.latitude = aircraft.latitude;
    aircraft_.longitude = aircraft.longitude;
    return true;
}

double GpsStandIn::magneticVariation(double latitude, double longitude) {
    return database_.magneticVariation(latitude, longitude);
}

const char* GpsStandIn::stationOn(char kind, double frequency, double latitude, double longitude) {
    // VOR channels lie 50 kHz apart and a NAV frequency holds two decimals; NDBs are tuned to
    // the tenth of a kHz. The database does not change once loaded: no lock.
    const NavPoint* station = nullptr;
    // The frequency arrives in MHz for a VOR and in kHz for an NDB, and the database is asked in
    // hertz: 116.8 becomes 116,800,000 with 10,000 to spare, 350 becomes 350,000 with 50. Another
    // kind letter gives null.
    if (kind == 'V') {
        station =
            database_.stationOn('V', frequency * 1.0e6, 10.0e3, latitude, longitude, kVorRangeNm);
    } else if (kind == 'N') {
        station =
            database_.stationOn('N', frequency * 1.0e3, 50.0, latitude, longitude, kNdbRangeNm);
    }
    return station != nullptr ? station->ident : nullptr;
}

bool GpsStandIn::loadPlan(const std::string& path, std::string& error) {
    PlanFile file;
    // The file is read and converted before the lock is taken, so other callers are not held up by
    // it, and a file that cannot be read leaves the present plan in place.
    if (!readPlanFile(path, file, error)) {
        return false;
    }
    std::vector<GpsPlanWaypoint> waypoints;
    waypoints.reserve(file.waypoints.size());
    for (const PlanFileWaypoint& f : file.waypoints) {
        GpsPlanWaypoint w{};
        textutil::copyText(w.icao, f.icao.c_str());
        textutil::copyText(w.ident, f.ident.c_str());
        textutil::copyText(w.airway, f.airway.c_str());
        w.latitude = f.latitude;
        w.longitude = f.longitude;
        // Plan files give feet while the plan keeps metres; the cruising altitude below is
        // converted the same way.
        w.altitude = f.altitudeFeet / kFeetPerMetre;
        w.type = f.type;
        waypoints.push_back(w);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    plan_ = std::move(waypoints);
    // Leaves room for 64 inserted waypoints before the vector has to move its elements.
    plan_.reserve(plan_.size() + 64);
    // Waypoint 1 ends the first leg, so it is the one to fly to from the start. For a file without
    // waypoints planChanged takes back the active flag set here.
    active_ = plan_.size() > 1 ? 1 : 0;
    planActive_ = true;
    cruise_ = file.cruisingAltitudeFeet / kFeetPerMetre;
    description_ = file.description;
    title_ = file.title;
    planChanged();
    return true;
}

// ---------------------------------------------------------------- test-facing API

double GpsStandIn::number(const char* property) {
    double v = 0.0;
    readNumber(findProperty(property), v);
    return v;
}

// Null and empty text both come back as an empty string, so an unknown name looks the same as a
// text without a value.
std::string GpsStandIn::text(const char* property) {
    const char* v = nullptr;
    readText(findProperty(property), v);
    return v != nullptr ? std::string(v) : std::string();
}

// Uses the ordinary write path, so the write shows up in the log as well.
void GpsStandIn::setNumber(const char* property, double value) {
    writeNumber(findProperty(property), value);
}

void GpsStandIn::setText(const char* property, const char* value) {
    writeText(findProperty(property), value);
}

void GpsStandIn::setAnswerDelay(int updates) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Applies to requests started from now on; those already waiting keep their count. A negative
    // number selects kNever.
    delay_ = updates < 0 ? kNever : updates;
}

int GpsStandIn::answerDelay() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return delay_;
}

void GpsStandIn::answerPendingRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Completes waiting requests at once whatever delay they began with. The delay for later
    // requests does not change.
    for (Request& r : requests_) {
        if (r.active) {
            r.remaining = 0;
        }
    }
}

void GpsStandIn::overrideSearchResults(const std::vector<std::string>& keys) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchOverride_ = keys;
    searchOverridden_ = true;
}

void GpsStandIn::clearSearchOverride() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The results are dropped with the override, but the letters entered stay: the next one is
    // added to them and searches the database for the whole text.
    searchOverride_.clear();
    searchOverridden_ = false;
    matchCount_ = 0;
    selectedMatch_ = kNoSelection;
}

// Replaces the waypoints and lets planChanged correct the index: 5 in a plan of 3 becomes 2, and
// -1 becomes 0. It takes the lock itself, so it must not be called with mutex_ held.
void GpsStandIn::setPlan(const std::vector<GpsPlanWaypoint>& waypoints, int32_t activeIndex) {
    std::lock_guard<std::mutex> lock(mutex_);
    plan_ = waypoints;
    plan_.reserve(plan_.size() + 64);
    active_ = activeIndex;
    planActive_ = !plan_.empty();
    planChanged();
}

// Returns a copy made under the lock, which the caller can keep while the plan goes on changing.
std::vector<GpsPlanWaypoint> GpsStandIn::plan() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return plan_;
}

std::size_t GpsStandIn::planSize() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return plan_.size();
}

GpsPlanWaypoint GpsStandIn::planWaypoint(std::size_t index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // An index past the end gives a blank waypoint instead of failing.
    return index < plan_.size() ? plan_[index] : GpsPlanWaypoint{};
}

void GpsStandIn::clearPlan() {
    std::lock_guard<std::mutex> lock(mutex_);
    plan_.clear();
    description_.clear();
    title_.clear();
    // With no waypoints left this also sets the active index to 0 and ends the active state.
    planChanged();
}

void GpsStandIn::setPlanActive(bool active) {
    std::lock_guard<std::mutex> lock(mutex_);
    planActive_ = active;
}

bool GpsStandIn::planActive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // setPlanActive may set the flag on an empty plan, so the waypoints are checked here too, as
    // in planNumber.
    return planActive_ && !plan_.empty();
}

int32_t GpsStandIn::activeWaypoint() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return active_;
}

void GpsStandIn::setActiveWaypoint(int32_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An index outside the plan is moved to its nearest end by planChanged, whereas a write to the
    // property ignores such a value.
    active_ = index;
    planChanged();
}

bool GpsStandIn::waypointLocked() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return locked_;
}

void GpsStandIn::setCruisingAltitude(double metres) {
    std::lock_guard<std::mutex> lock(mutex_);
    cruise_ = metres;
}

double GpsStandIn::cruisingAltitude() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cruise_;
}

void GpsStandIn::setDescription(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    description_ = text;
}

std::string GpsStandIn::description() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return description_;
}

std::string GpsStandIn::title() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return title_;
}

void GpsStandIn::loadBuiltInPlan() {
    // KSEA south along the Victor airway to Portland.
    static const struct {
        const char* key;
        const char* airway;
    } route[] = {
        {"A      KSEA", ""},     {"VK1    SEA", ""},    {"VK1    OLM", "V23"},
        {"WK1    MALAY", "V23"}, {"VK1    BTG", "V23"}, {"A      KPDX", ""},
    };
    std::vector<GpsPlanWaypoint> waypoints;
    for (const auto& r : route) {
        GpsPlanWaypoint w{};
        if (!facilityWaypoint(r.key, w)) {
            continue;  // without the data files there is no built-in plan
        }
        textutil::copyText(w.airway, r.airway);
        waypoints.push_back(w);
    }
    // setPlan locks mutex_ itself, so the lock for the remaining fields is taken after it returns;
    // taking it earlier would deadlock.
    setPlan(waypoints, waypoints.size() > 1 ? 1 : 0);
    std::lock_guard<std::mutex> lock(mutex_);
    // The plan keeps metres, so 16000 feet is stored as about 4877. It is set even when the route
    // came out empty.
    cruise_ = 16000.0 / kFeetPerMetre;
    if (!plan_.empty()) {
        title_ = std::string(plan_.front().ident) + " to " + plan_.back().ident;
    }
}

AircraftState GpsStandIn::aircraft() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return aircraft_;
}

uint64_t GpsStandIn::updateCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return updates_;
}

std::vector<GpsWrite> GpsStandIn::writes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<GpsWrite> out;
    // Gives the kept writes oldest first. With 100 slots and 130 writes, for example, i would run
    // from 30 to 129 and read slots 30 to 99, then 0 to 29.
    std::size_t kept = std::min(writeTotal_, kWriteLogSize);
    for (std::size_t i = writeTotal_ - kept; i < writeTotal_; ++i) {
        out.push_back(writeLog_[i % kWriteLogSize]);
    }
    return out;
}

void GpsStandIn::clearWrites() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Resetting the count is enough, since writes reads just the slots the count covers; old
    // entries are overwritten in time.
    writeTotal_ = 0;
}

// Counts what the ring still holds, so writes pushed out by later ones are missing. An unknown
// name has id -1, which is not logged, and gives 0. writes takes the lock, so it must not be held
// here.
int GpsStandIn::countWrites(const char* property) const {
    int32_t id = findProperty(property);
    int count = 0;
    for (const GpsWrite& w : writes()) {
        count += w.id == id ? 1 : 0;
    }
    return count;
}

bool GpsStandIn::lastWrite(const char* property, GpsWrite& out) const {
    int32_t id = findProperty(property);
    std::vector<GpsWrite> all = writes();
    // Searched from the newest entry back, so the first hit is the latest write. Without a hit out
    // is left untouched.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->id == id) {
            out = *it;
            return true;
        }
    }
    return false;
}

// A failed load is reported on stderr, but the model is returned all the same and works with an
// empty database. sim/gps/empty_model.cpp defines this function too, so a program links one of the
// two.
std::unique_ptr<GpsModel> createGpsModel() {
    auto model = std::make_unique<GpsStandIn>(GpsStandIn::defaultDataFolder());
    if (!model->databaseError().empty()) {
        std::fprintf(stderr, "tavisk-sim: navigation data: %s\n", model->databaseError().c_str());
    }
    return model;
}

}  // namespace sim
