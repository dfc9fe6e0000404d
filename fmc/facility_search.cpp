// Identifier search, the airport checks of a new plan and the request state machine.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fmc/fmc.h"
#include "gauge/log.h"
#include "gauge/simulator.h"
#include "nav/convert.h"
#include "nav/format.h"
#include "nav/geo.h"
#include "textutil/bounded.h"

namespace fmc {

namespace {

// Relies on the numeric order of the activity constants: everything from kNavaidForPage to
// kPlaceBearingDistance counts as waiting. A state placed in that range is given up by
// dispatchActivity when its request expires.
bool isWaitingOnRequest(int32_t activity) {
    return activity == kFromAirportCheck || activity == kToAirportDetails ||
           (activity >= kNavaidForPage && activity <= kPlaceBearingDistance);
}

// The request that just ended (answered or given up) is the flight plan sync's own check: it
// is done with and not to be asked again.
void endSyncCheck(FMC& fmc) {
    // Compares with the current activity, so callers must run this before they change activity. A
    // request started by a key leaves syncCheck alone.
    if (fmc.syncCheck != kIdle && fmc.activity == fmc.syncCheck && fmc.gpsBridge != nullptr &&
        !fmc.gpsBridge->startedByKey) {
        fmc.syncCheck = kIdle;
    }
}

}  // namespace

// The kinds go in first, then the identifier is entered into that search. Callers read the number
// of matches from the bridge right afterwards.
void FMC::startIcaoSearch(const char* ident, const char* kinds) {
    if (gpsBridge == nullptr) {
        return;
    }
    gpsBridge->setString("IcaoSearchStartCursor", kinds);
    gpsBridge->setString("IcaoSearchEnterChar", ident);
}

// Ends in one of three ways: a "NOT FOUND" message, direct use of the only facility through
// useCandidate, or a candidate list that dispatchActivity completes over the next updates. The
// purpose travels along and decides what the facility is used for.
void FMC::searchIdent(const char* ident, const char* kinds, int32_t purpose) {
    if (gpsBridge == nullptr) {
        return;
    }
    // The identifier may point into the scratchpad, which the outcome empties.
    char typed[50];
    textutil::copyText(typed, ident);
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
        textutil::copyText(key, gpsBridge->getString("IcaoSearchCurrentIcao"));
        logLine("%s ident found : %s", typed, key);
        size_t typedLength = std::strlen(typed);
        // The length test keeps the comparison inside the key. Only the typed characters are
        // compared, so the start of an identifier is enough: "SE" accepts a key whose identifier
        // is "SEA".
        if (std::strlen(key) < nav::kIcaoIdentOffset ||
            std::strncmp(key + nav::kIcaoIdentOffset, typed, typedLength) != 0) {
            setMessage("NOT FOUND");
            return;
        }
        // The scratchpad is emptied only once a facility was accepted, so a rejected entry takes
        // the "NOT FOUND" path instead.
        useCandidate(purpose, key);
        clearScratchpad();
        return;
    }
    candidateCount = 0;
    n = nav::readableCount(n, nav::kMaxCandidates, "matches");
    for (int32_t i = 0; i < n; ++i) {
        gpsBridge->setNumber("IcaoSearchMatchedIcao", i);
        char key[sizeof candidates[0].icao];
        textutil::copyText(key, gpsBridge->getString("IcaoSearchCurrentIcao"));
        logLine("Found: %s", key);
        // The search can return the same key more than once. Matches X, Y, X leave two candidates,
        // in the order they were first found.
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
        // Clears what an earlier search left in this slot, such as its position and frequency.
        entry = nav::Candidate{};
        textutil::copyText(entry.icao, key);
        candidateCount += 1;
    }
    // When all matches were the same facility there is nothing to choose, so it is used like a
    // single match.
    if (candidateCount == 1) {
        useCandidate(purpose, candidates[0].icao);
        clearScratchpad();
        return;
    }
    // No page is shown yet: the keys still lack position and distance. completeCandidate fills
    // them in and opens the candidate page when the last one is done.
    searchPurpose = purpose;
    candidateIndex = 0;
    multiplesTop = 0;
    activity = kCandidateLookup;
    if (gpsBridge != nullptr) {
        // Makes the first lookup start a fresh wait, even if the previous search stopped at the
        // same index.
        gpsBridge->watchedCandidate = -1;
    }
}

// Plan insertion acts at once. The radio and data page purposes only send a request and leave an
// activity and a callback behind, with which dispatchActivity finishes the job when the answer
// arrives.
void FMC::useCandidate(int32_t purpose, const char* icao) {
    if (gpsBridge == nullptr) {
        return;
    }
    // The key may be a candidate entry, which the operations below must not see change.
    char key[nav::kIcaoKeySize];
    textutil::copyText(key, icao);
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
            // Puts a turn point at the aircraft's present position into the plan at insertIndex,
            // after the facility itself was inserted, and makes it the active waypoint. Position
            // and identifier must be set before FlightPlanAddWaypoint, which creates the waypoint
            // from them.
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
            // Both radios share one callback, which tells them apart by this activity alone.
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

// First step of a new plan: the departure must be the only match and equal the identifier in full
// before its record is requested. A failure goes to kIdle, so the arrival is not looked at either.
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
            // Runway variables of the previous departure are cleared only once the new airport is
            // confirmed.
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
    // Polled at each update: returning here leaves activity unchanged, so the check is tried
    // again. The result pointer shows whether the finished request was for an airport and not for
    // a navaid.
    if (gpsBridge == nullptr || !gpsBridge->requestComplete() ||
        gpsBridge->result != &gpsBridge->requestedAirport) {
        return;
    }
    const nav::AirportInfo& r = gpsBridge->requestedAirport;
    logLine("Departure %s located at %.4f / %.4f", r.ident, r.latitude, r.longitude);
    int32_t onGround = gauge::readVarInteger(gauge::kModuleVar60);
    // The distance is worked out and logged in any case, but the message appears only when the
    // on-ground value is not 0. It is a warning: the airport is taken all the same.
    if (!nearDeparture(r.latitude, r.longitude) && onGround != 0) {
        setMessage("CHECK POSITION");
    }
    departureAirport = r;
    // The runway may have been named before the airport's record was there. Its details are looked
    // up now by designation; without a match setDepartureRunway is not called.
    if (!textutil::isEmpty(departureRunway)) {
        for (int32_t i = 0; i < departureAirport.runwayCount && i < nav::kMaxRunways; ++i) {
            if (std::strcmp(departureAirport.runways[i].designation, departureRunway) == 0) {
                setDepartureRunway(departureAirport.runways[i]);
            }
        }
    }
    // Has to come before the next line, which changes the activity it compares.
    endSyncCheck(*this);
    // Carries on with the arrival when one is waiting, otherwise the sequence ends here.
    activity = arrivalPending ? kToAirportEntry : kIdle;
}

// Applies the same exact match as the departure but requests no record: a confirmed arrival goes
// straight to createFlightPlan. Activity is set to kIdle after that call, so a state set inside it
// would not last.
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

// Arrival counterpart of fromAirportCheck, without the position check and with no step to follow.
// A runway already named gets its details from the new record.
void FMC::toAirportDetails() {
    if (gpsBridge == nullptr || !gpsBridge->requestComplete() ||
        gpsBridge->result != &gpsBridge->requestedAirport) {
        return;
    }
    const nav::AirportInfo& r = gpsBridge->requestedAirport;
    logLine("Arrival %s located at %.4f / %.4f", r.ident, r.latitude, r.longitude);
    arrivalAirport = r;
    if (!textutil::isEmpty(arrivalRunway)) {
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
    // The limit itself is outside: 9.99 NM is near, 10.0 NM is not.
    return 10.0f > d;
}

void FMC::openWaypointPage(int32_t index) {
    showPage(PageRole::WaypointInfo);
    waypointPageIndex = index;
    // An entry without a title of its own keeps the one shown when the page was opened.
    textutil::copyText(waypointTitle, title);
    // The first and last entries keep the general title: with planCount 5 only indexes 1 to 3 go
    // on. The test for 0 comes first because planCount - 1 is unsigned and would wrap to a huge
    // number.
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
                // Only a VOR asks for more data. Once the record arrives, navaidPageCallback
                // replaces this page with the navaid page; the other types change just the title.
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
    // References, so that the assignments below write straight into the FMC's own state.
    int32_t& candidateIndex = fmc.candidateIndex;
    int32_t& candidateCount = fmc.candidateCount;
    int32_t& activity = fmc.activity;
    if (gpsBridge == nullptr) {
        return;
    }
    // Also ends the lookup for an empty list, where index 0 is already past the end.
    if (candidateIndex < 0 || candidateIndex >= candidateCount) {
        fmc.showPage(PageRole::Candidates);
        activity = kIdle;
        return;
    }
    nav::Candidate& entry = candidates[candidateIndex];
    // The key's first letter picks the family of bridge properties: a V key uses WaypointVorICAO,
    // WaypointVorIdent and so on, an N key the WaypointNdb ones, others the Facility ones.
    const char* prefix = entry.icao[0] == 'V'   ? "WaypointVor"
                         : entry.icao[0] == 'N' ? "WaypointNdb"
                                                : "Facility";
    char property[48];
    std::snprintf(property, sizeof property, "%sICAO", prefix);
    // Selects the facility whose properties are read below. An empty ident means its data has not
    // arrived, and the same entry is tried again at the next update.
    gpsBridge->setString(property, entry.icao);
    std::snprintf(property, sizeof property, "%sIdent", prefix);
    const char* ident = gpsBridge->getString(property);
    if (ident == nullptr || ident[0] == '\0') {
        // The wait starts when a candidate is first found unanswered; later tries leave the clock
        // running.
        if (gpsBridge->watchedCandidate != candidateIndex) {
            gpsBridge->watchedCandidate = candidateIndex;
            gpsBridge->candidateWait.reset();
        }
        if (!gpsBridge->candidateWait.overdue(now)) {
            return;
        }
        logLine("No answer for '%s' in %.0f s: candidate dropped", entry.icao,
                now - gpsBridge->candidateWait.since);
        // Closes the gap and keeps the index. Dropping entry 1 of 4 moves entries 2 and 3 to 1 and
        // 2, and the next update looks at the former entry 2.
        for (int32_t i = candidateIndex; i + 1 < candidateCount; ++i) {
            candidates[i] = candidates[i + 1];
        }
        candidateCount -= 1;
        // Needed because the index stays the same: without it the entry that moved up would
        // inherit the expired wait and could be dropped at its first try.
        gpsBridge->watchedCandidate = -1;
        if (candidateIndex >= candidateCount) {
            // The dropped entry was the last one to look up. The page opens with those that did
            // answer; with none left there is only a message.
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
        // The raw value is scaled by kind: 116800000 becomes 116.8 for a VOR and 362000 becomes
        // 362.0 for an NDB.
        entry.frequency =
            gpsBridge->getNumber(property) / (entry.icao[0] == 'V' ? 1000000.0 : 1000.0);
    } else {
        entry.elevation = 0.0;
        entry.frequency = 0.0;
    }
    nav::Position aircraft{};
    nav::presentPosition(&aircraft);
    // Distance from where the aircraft is at this step, so entries completed at different updates
    // may be measured from slightly different places.
    nav::gpsDistance(aircraft, nav::Position{entry.latitude, entry.longitude}, &entry.distance);
    char name[sizeof entry.icao];
    nav::keyIdent(name, entry.icao);
    logLine("%s located at %.2fNM (%.4f / %.4f)", name, entry.distance, entry.latitude,
            entry.longitude);
    // One entry is completed per call, so a long list is spread over several updates.
    candidateIndex += 1;
    if (candidateIndex >= candidateCount) {
        fmc.showPage(PageRole::Candidates);
        activity = kIdle;
    }
}

}  // namespace

// Runs one step of the current activity. Expired requests are dealt with first, so a state that
// was just given up is not polled again in the same call. Handlers move on by setting activity,
// which takes effect at the next call.
void FMC::dispatchActivity() {
    if (gpsBridge != nullptr && gpsBridge->expireRequest(now)) {
        if (isWaitingOnRequest(activity)) {
            logLine("Activity %d given up", activity);
            // The pilot is told only about a request a key press started; others end with a log
            // line.
            if (gpsBridge->startedByKey) {
                setMessage("NOT IN DATABASE");
            }
            // Must see the old activity, so it runs before the reset to kIdle. Clearing the
            // callback as well leaves no handler behind for the abandoned request.
            endSyncCheck(*this);
            activity = kIdle;
            facilityCallback = {};
        }
        gpsBridge->requestAbandoned = false;
    }
    // Logged when a state is entered, not at every update spent waiting in it.
    const bool entered = activity != dispatchedActivity;
    dispatchedActivity = activity;
    switch (activity) {
        case kFromAirportEntry:
            if (entered) {
                logLine("Activity: FROM Airport Entry");
            }
            fromAirportEntry();
            break;
        case kFromAirportCheck:
            if (entered) {
                logLine("Activity: FROM Airport Check");
            }
            fromAirportCheck();
            break;
        case kToAirportEntry:
            if (entered) {
                logLine("Activity: TO Airport Entry");
            }
            toAirportEntry();
            break;
        case kToAirportDetails:
            if (entered) {
                logLine("Activity: TO Airport Details");
            }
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
            // These five states differ only in their callback. Each waits until the finished
            // request is the navaid one; the callback then sets activity to kIdle.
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
            // Unlike the callbacks above, this handler leaves ending the state to the dispatcher.
            finishPlaceBearingDistance(r, r.latitude, r.longitude);
            activity = kIdle;
            break;
        }
        default:
            break;
    }
}

}  // namespace fmc
