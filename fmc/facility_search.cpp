// Facility requests, identifier search and the request state machine.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fmc/fmc.h"
#include "fmc/text.h"
#include "gauge/log.h"
#include "gauge/simulator.h"
#include "nav/convert.h"
#include "nav/format.h"
#include "nav/geo.h"

namespace nav {

namespace {

// Splits a GPS runway designation such as "09L-27R" into its ends; empty parts are skipped.
bool nextPart(const char*& cursor, char (&out)[16]) {
    while (*cursor == '-') {
        ++cursor;
    }
    if (*cursor == '\0') {
        return false;
    }
    const char* end = std::strchr(cursor, '-');
    size_t length = end != nullptr ? static_cast<size_t>(end - cursor) : std::strlen(cursor);
    size_t n = length < sizeof out - 1 ? length : sizeof out - 1;
    std::memcpy(out, cursor, n);
    out[n] = '\0';
    cursor += length;
    return true;
}

// Of a count the module reports, at most `cap` entries are read: a module reporting millions
// must not make one update take seconds. A cut is logged.
int32_t readableCount(int32_t reported, int32_t cap, const char* what) {
    if (reported <= cap) {
        return reported;
    }
    logLine("%d %s reported: only the first %d are read", reported, what, cap);
    return cap;
}

}  // namespace

void GpsBridge::startRequest(int32_t kind) {
    pendingRequest = kind;
    requestWait.reset();
    startedByKey = true;
    requestAbandoned = false;
}

void GpsBridge::requestAirport(const char* ident) {
    fmc::copyText(requestedAirport.ident, ident);
    char key[32];
    std::snprintf(key, sizeof key, "A      %s", requestedAirport.ident);
    setString("WaypointAirportICAO", key);
    startRequest(kAirportRequest);
}

void GpsBridge::requestVor(const char* icao) {
    fmc::copyText(requestedNavaid.icao, icao);
    setString("WaypointVorICAO", requestedNavaid.icao);
    startRequest(kVorRequest);
}

void GpsBridge::requestNdb(const char* icao) {
    fmc::copyText(requestedNavaid.icao, icao);
    setString("WaypointNdbICAO", requestedNavaid.icao);
    startRequest(kNdbRequest);
}

void GpsBridge::requestFacility(const char* icao) {
    fmc::copyText(requestedNavaid.icao, icao);
    setString("FacilityICAO", requestedNavaid.icao);
    startRequest(kFacilityRequest);
}

bool GpsBridge::expireRequest(double now) {
    if (pendingRequest == kNoRequest) {
        requestWait.reset();
        return false;
    }
    if (!requestWait.overdue(now)) {
        return false;
    }
    const char* what =
        pendingRequest == kAirportRequest ? requestedAirport.ident : requestedNavaid.icao;
    logLine("No answer for '%s' in %.0f s: request abandoned", what, now - requestWait.since);
    pendingRequest = kNoRequest;
    result = nullptr;
    requestWait.reset();
    requestAbandoned = true;
    return true;
}

void GpsBridge::pollRequest() {
    setNumber("FlightPlanIsActiveWaypointLocked", 0.0);
    switch (pendingRequest) {
        case kAirportRequest: {
            const char* s = getString("WaypointAirportIdent");
            if (s == nullptr || s[0] == '\0') {
                return;
            }
            logLine("Airport Info received for '%s'", s);
            AirportInfo& a = requestedAirport;
            a.latitude = getNumber("WaypointAirportLatitude");
            a.longitude = getNumber("WaypointAirportLongitude");
            a.elevation = getNumber("WaypointAirportElevation");
            for (RunwayInfo& r : a.runways) {
                r.designation[0] = '\0';
                r.aidName[0] = '\0';
                r.aidFrequency = 0.0;
            }
            for (FrequencyInfo& f : a.frequencies) {
                f.name[0] = '\0';
                f.value = 0.0;
            }
            double variation = gauge::readVarNumber(gauge::kMagneticVariation);

            int32_t n = truncateToInt(getNumber("WaypointAirportRunwaysNumber"));
            logLine("%d runways", n);
            // Each runway gives at least one of the record's runway ends.
            n = readableCount(n, kMaxRunways, "runways");
            a.runwayCount = 0;
            for (int32_t r = 0; r < n && a.runwayCount < kMaxRunways; ++r) {
                setNumber("WaypointAirportCurrentRunway", r);
                char designation[20];
                fmc::copyText(designation, getString("WaypointAirportRunwayDesignation"));
                logLine("Runway: %s", designation);
                const char* cursor = designation;
                char first[16];
                if (!nextPart(cursor, first)) {
                    continue;
                }
                RunwayInfo& end1 = a.runways[a.runwayCount];
                fmc::copyText(end1.designation, first);
                end1.latitude = getNumber("WaypointAirportRunwayLatitude");
                end1.longitude = getNumber("WaypointAirportRunwayLongitude");
                end1.elevation = getNumber("WaypointAirportRunwayElevation");
                end1.heading = getNumber("WaypointAirportRunwayDirection") - variation;
                end1.length = getNumber("WaypointAirportRunwayLength");
                end1.width = getNumber("WaypointAirportRunwayWidth");
                a.runwayCount += 1;
                char second[16];
                if (!nextPart(cursor, second) || a.runwayCount >= kMaxRunways) {
                    continue;
                }
                RunwayInfo& end2 = a.runways[a.runwayCount];
                fmc::copyText(end2.designation, second);
                end2.latitude = end1.latitude;
                end2.longitude = end1.longitude;
                end2.elevation = end1.elevation;
                end2.heading = end1.heading + 180.0;
                if (end2.heading > 360.0) {
                    end2.heading -= 360.0;
                }
                end2.length = getNumber("WaypointAirportRunwayLength");
                end2.width = getNumber("WaypointAirportRunwayWidth");
                a.runwayCount += 1;
            }

            int32_t m = truncateToInt(getNumber("WaypointAirportFrequenciesNumber"));
            logLine("%d Frequencies found", m);
            // The record keeps kMaxFrequencies communication frequencies and one landing aid per
            // runway end: more entries than both can hold are not worth reading.
            m = readableCount(m, kMaxFrequencies + kMaxRunways, "frequencies");
            a.frequencyCount = 0;
            for (int32_t f = 0; f < m; ++f) {
                setNumber("WaypointAirportCurrentFrequency", f);
                double type = getNumber("WaypointAirportFrequencyType");
                if (type == 1.0) {
                    const char* name = getString("WaypointAirportFrequencyName");
                    double value = getNumber("WaypointAirportFrequencyValue");
                    logLine("RAW Freq Data Type 1 : %s (%.4f)", name != nullptr ? name : "", value);
                    if (a.frequencyCount >= kMaxFrequencies) {
                        continue;
                    }
                    FrequencyInfo& entry = a.frequencies[a.frequencyCount];
                    fmc::copyText(entry.name, name);
                    for (char* c = entry.name; *c != '\0'; ++c) {
                        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
                    }
                    entry.value = value / 1000000.0;
                    logLine("COM name : %s", entry.name);
                    a.frequencyCount += 1;
                } else if (type == 2.0) {
                    char name[20];
                    fmc::copyText(name, getString("WaypointAirportFrequencyName"));
                    double value = getNumber("WaypointAirportFrequencyValue");
                    // The name is a four-character prefix ("ILS ") and the runway designation.
                    if (std::strlen(name) < 4) {
                        continue;
                    }
                    for (int32_t r = 0; r < a.runwayCount; ++r) {
                        RunwayInfo& runway = a.runways[r];
                        if (std::strcmp(runway.designation, name + 4) == 0) {
                            runway.aidFrequency = value / 1000000.0;
                            std::snprintf(runway.aidName, sizeof runway.aidName, "%.3s", name);
                        }
                    }
                } else {
                    logLine("Frequency of type %.0f found !!", type);
                }
            }
            for (int32_t r = 0; r < a.runwayCount; ++r) {
                const RunwayInfo& runway = a.runways[r];
                logLine("RWY %s (%.0f) : %.0f by %.0f - %s %.3f", runway.designation,
                        runway.heading, runway.length, runway.width, runway.aidName,
                        runway.aidFrequency);
            }
            a.valid = 1;
            pendingRequest = kNoRequest;
            result = &requestedAirport;
            return;
        }
        case kVorRequest:
        case kNdbRequest:
        case kFacilityRequest: {
            const char* prefix = pendingRequest == kVorRequest   ? "WaypointVor"
                                 : pendingRequest == kNdbRequest ? "WaypointNdb"
                                                                 : "Facility";
            char property[48];
            std::snprintf(property, sizeof property, "%sIdent", prefix);
            const char* s = getString(property);
            if (s == nullptr || s[0] == '\0') {
                return;
            }
            NavaidInfo& n = requestedNavaid;
            std::snprintf(property, sizeof property, "%sLatitude", prefix);
            n.latitude = getNumber(property);
            std::snprintf(property, sizeof property, "%sLongitude", prefix);
            n.longitude = getNumber(property);
            if (pendingRequest == kFacilityRequest) {
                n.elevation = 0.0;
                n.frequency = 0.0;
            } else {
                std::snprintf(property, sizeof property, "%sElevation", prefix);
                n.elevation = getNumber(property);
                std::snprintf(property, sizeof property, "%sFrequency", prefix);
                double divisor = pendingRequest == kVorRequest ? 1000000.0 : 1000.0;
                n.frequency = getNumber(property) / divisor;
                n.found = 1;
            }
            pendingRequest = kNoRequest;
            result = &requestedNavaid;
            return;
        }
        default:
            return;
    }
}

}  // namespace nav

namespace fmc {

namespace {

bool isWaitingOnRequest(int32_t activity) {
    return activity == kFromAirportCheck || activity == kToAirportDetails ||
           (activity >= kNavaidForPage && activity <= kPlaceBearingDistance);
}

// The request that just ended (answered or given up) is the flight plan sync's own check: it
// is done with and not to be asked again.
void endSyncCheck(FMC& fmc) {
    if (fmc.syncCheck != kIdle && fmc.activity == fmc.syncCheck && fmc.gpsBridge != nullptr &&
        !fmc.gpsBridge->startedByKey) {
        fmc.syncCheck = kIdle;
    }
}

}  // namespace

void FMC::startIcaoSearch(const char* ident, const char* kinds) {
    if (gpsBridge == nullptr) {
        return;
    }
    gpsBridge->setString("IcaoSearchStartCursor", kinds);
    gpsBridge->setString("IcaoSearchEnterChar", ident);
}

void FMC::searchIdent(const char* ident, const char* kinds, int32_t purpose) {
    if (gpsBridge == nullptr) {
        return;
    }
    // The identifier may point into the scratchpad, which the outcome empties.
    char typed[50];
    copyText(typed, ident);
    startIcaoSearch(typed, kinds);
    int32_t n = nav::truncateToInt(gpsBridge->getNumber("IcaoSearchMatchedIcaosNumber"));
    logLine("%d results found for %s", n, typed);
    if (n <= 0) {
        setMessage("NOT FOUND");
        return;
    }
    if (n == 1) {
        gpsBridge->setNumber("IcaoSearchMatchedIcao", 0.0);
        char key[nav::kIcaoKeySize];
        copyText(key, gpsBridge->getString("IcaoSearchCurrentIcao"));
        logLine("%s ident found : %s", typed, key);
        size_t typedLength = std::strlen(typed);
        if (std::strlen(key) < nav::kIcaoIdentOffset ||
            std::strncmp(key + nav::kIcaoIdentOffset, typed, typedLength) != 0) {
            setMessage("NOT FOUND");
            return;
        }
        useCandidate(purpose, key);
        clearScratchpad();
        return;
    }
    candidateCount = 0;
    n = nav::readableCount(n, nav::kMaxCandidates, "matches");
    for (int32_t i = 0; i < n; ++i) {
        gpsBridge->setNumber("IcaoSearchMatchedIcao", i);
        char key[sizeof candidates[0].icao];
        copyText(key, gpsBridge->getString("IcaoSearchCurrentIcao"));
        logLine("Found: %s", key);
        bool duplicate = false;
        for (int32_t c = 0; c < candidateCount; ++c) {
            if (std::strcmp(candidates[c].icao, key) == 0) {
                duplicate = true;
                break;
            }
        }
        if (duplicate) {
            continue;
        }
        logLine("KEPT : %s", key);
        nav::Candidate& entry = candidates[candidateCount];
        entry = nav::Candidate{};
        copyText(entry.icao, key);
        candidateCount += 1;
    }
    if (candidateCount == 1) {
        useCandidate(purpose, candidates[0].icao);
        clearScratchpad();
        return;
    }
    searchPurpose = purpose;
    candidateIndex = 0;
    multiplesTop = 0;
    activity = kCandidateLookup;
    if (gpsBridge != nullptr) {
        gpsBridge->watchedCandidate = -1;
    }
}

void FMC::useCandidate(int32_t purpose, const char* icao) {
    if (gpsBridge == nullptr) {
        return;
    }
    // The key may be a candidate entry, which the operations below must not see change.
    char key[nav::kIcaoKeySize];
    copyText(key, icao);
    switch (purpose) {
        case kInsertSearch:
            insertFacility(key);
            break;
        case kPlaceBearingDistanceSearch:
            startPlaceBearingDistance(key);
            break;
        case kDirectToSearch: {
            insertFacility(key);
            nav::Position aircraft{};
            nav::presentPosition(&aircraft);
            gpsBridge->setNumber("FlightPlanNewWaypointLatitude", aircraft.latitude);
            gpsBridge->setNumber("FlightPlanNewWaypointLongitude", aircraft.longitude);
            gpsBridge->setString("FlightPlanNewWaypointIdent", turnPointName);
            gpsBridge->setNumber("FlightPlanAddWaypoint", insertIndex);
            gpsBridge->setNumber("FlightPlanActiveWaypoint", insertIndex);
            break;
        }
        case kVor1Search:
        case kVor2Search:
            gpsBridge->requestVor(key);
            activity = purpose == kVor1Search ? kVor1Tuning : kVor2Tuning;
            facilityCallback = FacilityCallback::forNavaid(&FMC::vorRadioCallback);
            navaidDetails.found = 0;
            break;
        case kAdf1Search:
        case kAdf2Search:
            gpsBridge->requestNdb(key);
            activity = purpose == kAdf1Search ? kAdf1Tuning : kAdf2Tuning;
            facilityCallback = FacilityCallback::forNavaid(&FMC::adfRadioCallback);
            navaidDetails.found = 0;
            break;
        case kVorDataSearch:
        case kNdbDataSearch:
            if (purpose == kVorDataSearch) {
                gpsBridge->requestVor(key);
            } else {
                gpsBridge->requestNdb(key);
            }
            activity = kNavaidForPage;
            facilityCallback = FacilityCallback::forNavaid(&FMC::navaidPageCallback);
            navaidDetails.found = 0;
            break;
        default:  // 8 and unknown purposes: nothing
            break;
    }
}

void FMC::fromAirportEntry() {
    if (gpsBridge == nullptr) {
        return;
    }
    startIcaoSearch(departureAirport.ident, "A");
    int32_t n = nav::truncateToInt(gpsBridge->getNumber("IcaoSearchMatchedIcaosNumber"));
    if (n == 1) {
        gpsBridge->setNumber("IcaoSearchMatchedIcao", 0.0);
        char found[nav::kIcaoKeySize];
        nav::keyIdent(found, gpsBridge->getString("IcaoSearchCurrentIcao"));
        logLine("Departure Ariport found : '%s'", found);
        if (std::strcmp(found, departureAirport.ident) == 0) {
            clearRunwayVariables();
            gpsBridge->requestAirport(departureAirport.ident);
            activity = kFromAirportCheck;
            return;
        }
    }
    setMessage("DEP NOT FOUND");
    activity = kIdle;
}

void FMC::fromAirportCheck() {
    if (gpsBridge == nullptr || !gpsBridge->requestComplete() ||
        gpsBridge->result != &gpsBridge->requestedAirport) {
        return;
    }
    const nav::AirportInfo& r = gpsBridge->requestedAirport;
    logLine("Departure %s located at %.4f / %.4f", r.ident, r.latitude, r.longitude);
    int32_t onGround = gauge::readVarInteger(gauge::kModuleVar60);
    if (!nearDeparture(r.latitude, r.longitude) && onGround != 0) {
        setMessage("CHECK POSITION");
    }
    departureAirport = r;
    if (!isEmpty(departureRunway)) {
        for (int32_t i = 0; i < departureAirport.runwayCount && i < nav::kMaxRunways; ++i) {
            if (std::strcmp(departureAirport.runways[i].designation, departureRunway) == 0) {
                setDepartureRunway(departureAirport.runways[i]);
            }
        }
    }
    endSyncCheck(*this);
    activity = arrivalPending ? kToAirportEntry : kIdle;
}

void FMC::toAirportEntry() {
    if (gpsBridge == nullptr) {
        return;
    }
    startIcaoSearch(arrivalAirport.ident, "A");
    int32_t n = nav::truncateToInt(gpsBridge->getNumber("IcaoSearchMatchedIcaosNumber"));
    if (n == 1) {
        gpsBridge->setNumber("IcaoSearchMatchedIcao", 0.0);
        char found[nav::kIcaoKeySize];
        nav::keyIdent(found, gpsBridge->getString("IcaoSearchCurrentIcao"));
        logLine("Arrival Ariport found : '%s'", found);
        if (std::strcmp(found, arrivalAirport.ident) == 0) {
            createFlightPlan();
            activity = kIdle;
            return;
        }
    }
    setMessage("ARR NOT FOUND");
    activity = kIdle;
}

void FMC::toAirportDetails() {
    if (gpsBridge == nullptr || !gpsBridge->requestComplete() ||
        gpsBridge->result != &gpsBridge->requestedAirport) {
        return;
    }
    const nav::AirportInfo& r = gpsBridge->requestedAirport;
    logLine("Arrival %s located at %.4f / %.4f", r.ident, r.latitude, r.longitude);
    arrivalAirport = r;
    if (!isEmpty(arrivalRunway)) {
        for (int32_t i = 0; i < arrivalAirport.runwayCount && i < nav::kMaxRunways; ++i) {
            if (std::strcmp(arrivalAirport.runways[i].designation, arrivalRunway) == 0) {
                setArrivalRunway(arrivalAirport.runways[i]);
            }
        }
    }
    endSyncCheck(*this);
    activity = kIdle;
}

bool FMC::nearDeparture(double latitude, double longitude) {
    nav::Position aircraft{};
    nav::presentPosition(&aircraft);
    float d = 0.0f;
    nav::gpsDistance(aircraft, nav::Position{latitude, longitude}, &d);
    logLine("%.2f NM from departure airport", d);
    return 10.0f > d;
}

void FMC::openWaypointPage(int32_t index) {
    showPage(PageRole::WaypointInfo);
    waypointPageIndex = index;
    // An entry without a title of its own keeps the one shown when the page was opened.
    copyText(waypointTitle, title);
    if (index <= 0 || planCount == 0 || static_cast<uint32_t>(index) >= planCount - 1) {
        return;
    }
    // Only entries the last sync wrote are read.
    if (!planActive || planWaypoints == nullptr || static_cast<uint32_t>(index) >= planCapacity) {
        return;
    }
    const nav::PlanWaypoint& entry = planWaypoints[index];
    switch (entry.type) {
        case 2:
            nav::formatText(waypointTitle, sizeof waypointTitle, "INT %s", entry.ident);
            break;
        case 4:
            nav::formatText(waypointTitle, sizeof waypointTitle, "NDB %s", entry.ident);
            break;
        case 5:
            nav::formatText(waypointTitle, sizeof waypointTitle, "WPT %s", entry.ident);
            break;
        case 3:
            nav::formatText(waypointTitle, sizeof waypointTitle, "VOR %s", entry.ident);
            logLine("Request for %s", entry.icao);
            if (gpsBridge != nullptr) {
                gpsBridge->requestVor(entry.icao);
                navaidDetails.found = 0;
                activity = kNavaidForPage;
                facilityCallback = FacilityCallback::forNavaid(&FMC::navaidPageCallback);
            }
            break;
        default:
            break;
    }
}

namespace {

// One step of the candidate lookup: completes (or, after the time-out, drops) one entry.
void completeCandidate(FMC& fmc, double now) {
    nav::GpsBridge* gpsBridge = fmc.gpsBridge;
    nav::Candidate* candidates = fmc.candidates;
    int32_t& candidateIndex = fmc.candidateIndex;
    int32_t& candidateCount = fmc.candidateCount;
    int32_t& activity = fmc.activity;
    if (gpsBridge == nullptr) {
        return;
    }
    if (candidateIndex < 0 || candidateIndex >= candidateCount) {
        fmc.showPage(PageRole::Candidates);
        activity = kIdle;
        return;
    }
    nav::Candidate& entry = candidates[candidateIndex];
    const char* prefix = entry.icao[0] == 'V'   ? "WaypointVor"
                         : entry.icao[0] == 'N' ? "WaypointNdb"
                                                : "Facility";
    char property[48];
    std::snprintf(property, sizeof property, "%sICAO", prefix);
    gpsBridge->setString(property, entry.icao);
    std::snprintf(property, sizeof property, "%sIdent", prefix);
    const char* ident = gpsBridge->getString(property);
    if (ident == nullptr || ident[0] == '\0') {
        if (gpsBridge->watchedCandidate != candidateIndex) {
            gpsBridge->watchedCandidate = candidateIndex;
            gpsBridge->candidateWait.reset();
        }
        if (!gpsBridge->candidateWait.overdue(now)) {
            return;
        }
        logLine("No answer for '%s' in %.0f s: candidate dropped", entry.icao,
                now - gpsBridge->candidateWait.since);
        for (int32_t i = candidateIndex; i + 1 < candidateCount; ++i) {
            candidates[i] = candidates[i + 1];
        }
        candidateCount -= 1;
        gpsBridge->watchedCandidate = -1;
        if (candidateIndex >= candidateCount) {
            if (candidateCount == 0) {
                fmc.setMessage("NOT IN DATABASE");
                activity = kIdle;
            } else {
                fmc.showPage(PageRole::Candidates);
                activity = kIdle;
            }
        }
        return;
    }
    gpsBridge->watchedCandidate = -1;
    std::snprintf(property, sizeof property, "%sLatitude", prefix);
    entry.latitude = gpsBridge->getNumber(property);
    std::snprintf(property, sizeof property, "%sLongitude", prefix);
    entry.longitude = gpsBridge->getNumber(property);
    if (entry.icao[0] == 'V' || entry.icao[0] == 'N') {
        std::snprintf(property, sizeof property, "%sElevation", prefix);
        entry.elevation = gpsBridge->getNumber(property);
        std::snprintf(property, sizeof property, "%sFrequency", prefix);
        entry.frequency =
            gpsBridge->getNumber(property) / (entry.icao[0] == 'V' ? 1000000.0 : 1000.0);
    } else {
        entry.elevation = 0.0;
        entry.frequency = 0.0;
    }
    nav::Position aircraft{};
    nav::presentPosition(&aircraft);
    nav::gpsDistance(aircraft, nav::Position{entry.latitude, entry.longitude}, &entry.distance);
    char name[sizeof entry.icao];
    nav::keyIdent(name, entry.icao);
    logLine("%s located at %.2fNM (%.4f / %.4f)", name, entry.distance, entry.latitude,
            entry.longitude);
    candidateIndex += 1;
    if (candidateIndex >= candidateCount) {
        fmc.showPage(PageRole::Candidates);
        activity = kIdle;
    }
}

}  // namespace

void FMC::dispatchActivity() {
    if (gpsBridge != nullptr && gpsBridge->expireRequest(now)) {
        if (isWaitingOnRequest(activity)) {
            logLine("Activity %d given up", activity);
            if (gpsBridge->startedByKey) {
                setMessage("NOT IN DATABASE");
            }
            endSyncCheck(*this);
            activity = kIdle;
            facilityCallback = {};
        }
        gpsBridge->requestAbandoned = false;
    }
    switch (activity) {
        case kFromAirportEntry:
            logLine("Activity: FROM Airport Entry");
            fromAirportEntry();
            break;
        case kFromAirportCheck:
            logLine("Activity: FROM Airport Check");
            fromAirportCheck();
            break;
        case kToAirportEntry:
            logLine("Activity: TO Airport Entry");
            toAirportEntry();
            break;
        case kToAirportDetails:
            logLine("Activity: TO Airport Details");
            toAirportDetails();
            break;
        case kCandidateLookup:
            completeCandidate(*this, now);
            break;
        case kNavaidForPage:
        case kVor1Tuning:
        case kVor2Tuning:
        case kAdf1Tuning:
        case kAdf2Tuning: {
            if (gpsBridge == nullptr || !gpsBridge->requestComplete() ||
                gpsBridge->result != &gpsBridge->requestedNavaid) {
                break;
            }
            const nav::NavaidInfo& r = gpsBridge->requestedNavaid;
            logLine("NavInfo received for %s (%X) / Freq = %.3f", r.icao,
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(&r)), r.frequency);
            if (facilityCallback.navaid != nullptr) {
                (this->*facilityCallback.navaid)(r);
            }
            break;
        }
        case kAirportForPage:
            if (gpsBridge == nullptr || !gpsBridge->requestComplete() ||
                gpsBridge->result != &gpsBridge->requestedAirport) {
                break;
            }
            if (facilityCallback.airport != nullptr) {
                (this->*facilityCallback.airport)(gpsBridge->requestedAirport);
            }
            break;
        case kPlaceBearingDistance: {
            if (gpsBridge == nullptr || !gpsBridge->requestComplete() ||
                gpsBridge->result != &gpsBridge->requestedNavaid) {
                break;
            }
            const nav::NavaidInfo& r = gpsBridge->requestedNavaid;
            finishPlaceBearingDistance(r, r.latitude, r.longitude);
            activity = kIdle;
            break;
        }
        default:
            break;
    }
}

}  // namespace fmc
