// Mirror of the GPS flight plan, refreshed from the per-update work.
#include <cmath>
#include <cstring>
#include <new>

#include "fmc/fmc.h"
#include "gauge/log.h"
#include "nav/convert.h"
#include "nav/geo.h"
#include "textutil/bounded.h"

namespace fmc {

namespace {

// Reads the runway of token 1 (departure) or 2 (arrival) of a description written by the export:
// "TAVISK - EGLL/27L, LFPG/26R".
template <size_t N>
void parseRunwayToken(const nav::GpsBridge& bridge, int token, char (&runway)[N]) {
    const char* d = bridge.getString("FlightPlanDescription");
    if (d == nullptr) {
        return;
    }
    char buffer[100] = {};
    textutil::copyText(buffer, d);
    if (std::strncmp(buffer, "TAVISK", 6) != 0) {
        return;
    }
    char* start = buffer;
    char* comma = std::strchr(start, ',');
    if (token == 2) {
        start = comma != nullptr ? comma + 1 : nullptr;
        comma = start != nullptr ? std::strchr(start, ',') : nullptr;
    }
    if (comma != nullptr) {
        *comma = '\0';
    }
    logLine(token == 1 ? "Token 1: %s" : "Token 2: %s", start != nullptr ? start : "");
    if (start == nullptr) {
        return;
    }
    char* slash = std::strchr(start, '/');
    logLine(token == 1 ? "Dep Rwy: %s" : "Arr Rwy: %s", slash != nullptr ? slash : "None");
    if (slash != nullptr) {
        textutil::copyText(runway, slash + 1);
    }
}

// An airport by its module key or its type (1): the only waypoints with airport details.
bool isAirport(const nav::PlanWaypoint& waypoint) {
    return waypoint.icao[0] == 'A' || waypoint.type == 1;
}

// The ident as the idents of the last requests keep it (cut to their width).
template <size_t N>
bool sameIdent(const char (&kept)[N], const char* ident) {
    char cut[N];
    textutil::copyText(cut, ident);
    return std::strcmp(cut, kept) == 0;
}

}  // namespace

void FMC::syncFlightPlan() {
    if (gpsBridge == nullptr) {
        return;
    }
    nav::GpsBridge& gps = *gpsBridge;
    // A check of an earlier sync that another request took the place of (a lookup on a page)
    // has not been answered: forget its ident, so it is asked again.
    if (syncCheck != kIdle && (activity != syncCheck || gps.startedByKey)) {
        (syncCheck == kFromAirportCheck ? departureIdent : arrivalIdent)[0] = '\0';
        syncCheck = kIdle;
    }
    planCount = nav::truncateToCount(gps.getNumber("FlightPlanWaypointsNumber"));
    if (planCount > nav::kMaxPlanWaypoints) {
        // Logged once for a count, not at every sync.
        if (gps.cutPlanCount != planCount) {
            logLine("%u flight plan waypoints reported: only the first %u are read",
                    static_cast<unsigned>(planCount),
                    static_cast<unsigned>(nav::kMaxPlanWaypoints));
            gps.cutPlanCount = planCount;
        }
        planCount = nav::kMaxPlanWaypoints;
    }
    double isActive = gps.getNumber("FlightPlanIsActiveFlightPlan");
    planActive = isActive != 0.0 && planCount > 0;  // NaN compares unequal: active
    if (!planActive) {
        clearRunwayVariables();
        planCruiseAltitude = 0;  // the next plan's altitude is taken, whatever it is
        return;
    }
    if (planCapacity < planCount) {
        delete[] planWaypoints;
        // Zeroed: entry 0 has no airway and the last entry no leg, and pages read both.
        planWaypoints = new (std::nothrow) nav::PlanWaypoint[planCount]();
        if (planWaypoints == nullptr) {
            // Nothing to mirror into: the pages see no plan, the next sync tries again.
            planCapacity = 0;
            planActive = false;
            return;
        }
        planCapacity = planCount;
    }

    double cruise = gps.getNumber("FlightPlanCruisingAltitude") * nav::kFeetPerMetre;
    if (cruise > 0.0 && cruise < 1.0e9) {
        auto planCruise = static_cast<int32_t>(std::floor(cruise / 100.0 + 0.5) * 100.0);
        // A new plan or a change in the simulator's planner; otherwise the entry stands.
        if (planCruise != planCruiseAltitude || newPlanMade) {
            cruiseAltitude = planCruise;
            planCruiseAltitude = planCruise;
        }
    } else {
        planCruiseAltitude = 0;
    }
    newPlanMade = false;
    uint32_t active = nav::truncateToCount(gps.getNumber("FlightPlanActiveWaypoint"));

    for (uint32_t i = 0; i < planCount; ++i) {
        nav::PlanWaypoint& entry = planWaypoints[i];
        gps.setNumber("FlightPlanWaypointIndex", i);
        entry.latitude = gps.getNumber("FlightPlanWaypointLatitude");
        entry.longitude = gps.getNumber("FlightPlanWaypointLongitude");
        entry.altitude = gps.getNumber("FlightPlanWaypointAltitude") * nav::kFeetPerMetre;
        textutil::copyText(entry.icao, gps.getString("FlightPlanWaypointICAO"));
        textutil::copyText(entry.ident, gps.getString("FlightPlanWaypointIdent"));
        entry.type = nav::truncateToInt(gps.getNumber("FlightPlanWaypointType"));
        if (i == active) {
            activeDistance =
                static_cast<float>(gps.getNumber("FlightPlanWaypointRemainingDistance")) /
                nav::kMetresPerNm;
        }
        if (i > 0) {
            nav::PlanWaypoint& previous = planWaypoints[i - 1];
            previous.legCourse =
                static_cast<float>(gps.getNumber("FlightPlanWaypointMagneticHeading"));
            previous.legDistance =
                static_cast<float>(gps.getNumber("FlightPlanWaypointDistance") / nav::kMetresPerNm);
            textutil::copyText(entry.airway, gps.getString("FlightPlanWaypointAirwayIdent"));
        }
    }
    // Read with the last waypoint selected: the distance to the end of the plan.
    totalDistance = static_cast<float>(
        static_cast<float>(gps.getNumber("FlightPlanWaypointRemainingTotalDistance")) /
        nav::kMetresPerNm);

    const nav::PlanWaypoint& first = planWaypoints[0];
    if (!sameIdent(departureIdent, first.ident) && activity == kIdle) {
        textutil::copyText(departureIdent, first.ident);
        if (isAirport(first)) {
            logLine("Must request information for departure '%s'", first.ident);
            gps.requestAirport(first.ident);
            gps.startedByKey = false;
            activity = kFromAirportCheck;
            syncCheck = kFromAirportCheck;
        } else {
            // A VOR, a turn point after a direct-to...: no airport details would ever come, and
            // waiting for them would hold the arrival's back until the request times out.
            logLine("Departure '%s' is not an airport: no details requested", first.ident);
        }
        departureRunway[0] = '\0';
        parseRunwayToken(gps, 1, departureRunway);
        arrivalPending = false;
    }
    const nav::PlanWaypoint& last = planWaypoints[planCount - 1];
    if (!sameIdent(arrivalIdent, last.ident) && activity == kIdle) {
        logLine("Must request information for arrival '%s'", last.ident);
        textutil::copyText(arrivalIdent, last.ident);
        arrivalRunway[0] = '\0';
        parseRunwayToken(gps, 2, arrivalRunway);
        gps.requestAirport(last.ident);
        gps.startedByKey = false;
        activity = kToAirportDetails;
        syncCheck = kToAirportDetails;
    }
}

}  // namespace fmc
