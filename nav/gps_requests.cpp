// Facility requests to the GPS module and the collection of their answers.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gauge/log.h"
#include "gauge/simulator.h"
#include "nav/convert.h"
#include "nav/gps_bridge.h"
#include "textutil/bounded.h"

namespace nav {

namespace {

// Splits a GPS runway designation such as "09L-27R" into its ends; empty parts are skipped.
bool nextPart(const char*& cursor, char (&out)[16]) {
    // Skips the separator the previous call stopped at, as well as empty parts: "09L-27R" gives
    // "09L", then "27R", then false.
    while (*cursor == '-') {
        ++cursor;
    }
    if (*cursor == '\0') {
        return false;
    }
    const char* end = std::strchr(cursor, '-');
    size_t length = end != nullptr ? static_cast<size_t>(end - cursor) : std::strlen(cursor);
    // A part over 15 characters is cut to fit, but the cursor still moves by the full length, so
    // the remainder is not returned as a part of its own.
    size_t n = length < sizeof out - 1 ? length : sizeof out - 1;
    std::memcpy(out, cursor, n);
    out[n] = '\0';
    cursor += length;
    return true;
}

}  // namespace

int32_t readableCount(int32_t reported, int32_t cap, const char* what) {
    // Zero and negative counts pass through unchanged; the loops that use them then run no times.
    if (reported <= cap) {
        return reported;
    }
    logLine("%d %s reported: only the first %d are read", reported, what, cap);
    return cap;
}

// An earlier result pointer is left in place: requestComplete() is false while a request is
// pending. The key flag goes back to true here, so a caller that wants it false must set it after
// the request call.
void GpsBridge::startRequest(int32_t kind) {
    pendingRequest = kind;
    requestWait.reset();
    startedByKey = true;
    requestAbandoned = false;
}

void GpsBridge::requestAirport(const char* ident) {
    textutil::copyText(requestedAirport.ident, ident);
    char key[32];
    // The kind letter and six blanks put the identifier at offset 7, where icaoIdent() looks for
    // it: "KSEA" becomes "A      KSEA". The key is built from the stored copy, so the record and
    // the module name the same airport.
    std::snprintf(key, sizeof key, "A      %s", requestedAirport.ident);
    setString("WaypointAirportICAO", key);
    startRequest(kAirportRequest);
}

void GpsBridge::requestVor(const char* icao) {
    // VOR, NDB and facility requests share this one record, so a new request overwrites the key of
    // the last; pendingRequest tells pollRequest() which properties to read.
    textutil::copyText(requestedNavaid.icao, icao);
    setString("WaypointVorICAO", requestedNavaid.icao);
    startRequest(kVorRequest);
}

void GpsBridge::requestNdb(const char* icao) {
    textutil::copyText(requestedNavaid.icao, icao);
    setString("WaypointNdbICAO", requestedNavaid.icao);
    startRequest(kNdbRequest);
}

void GpsBridge::requestFacility(const char* icao) {
    textutil::copyText(requestedNavaid.icao, icao);
    setString("FacilityICAO", requestedNavaid.icao);
    startRequest(kFacilityRequest);
}

bool GpsBridge::expireRequest(double now) {
    if (pendingRequest == kNoRequest) {
        // An idle update clears the wait, so the next request does not inherit time from an
        // earlier one.
        requestWait.reset();
        return false;
    }
    // This call also counts the update. A wait first seen at time 100 has zero updates then; it is
    // overdue after 20 further calls, provided the time has reached 110.
    if (!requestWait.overdue(now)) {
        return false;
    }
    const char* what =
        pendingRequest == kAirportRequest ? requestedAirport.ident : requestedNavaid.icao;
    // Must come before the reset below, which sets the start time to -1.
    logLine("No answer for '%s' in %.0f s: request abandoned", what, now - requestWait.since);
    pendingRequest = kNoRequest;
    // With nothing pending, a result left from an earlier request would make requestComplete()
    // true for the one just given up.
    result = nullptr;
    requestWait.reset();
    requestAbandoned = true;
    return true;
}

void GpsBridge::pollRequest() {
    // Written on every poll, even when no request is pending.
    setNumber("FlightPlanIsActiveWaypointLocked", 0.0);
    switch (pendingRequest) {
        case kAirportRequest: {
            const char* s = getString("WaypointAirportIdent");
            // No identifier means no answer yet: the request stays pending and the next poll tries
            // again, until expireRequest() ends it.
            if (s == nullptr || s[0] == '\0') {
                return;
            }
            logLine("Airport Info received for '%s'", s);
            AirportInfo& a = requestedAirport;
            a.latitude = getNumber("WaypointAirportLatitude");
            a.longitude = getNumber("WaypointAirportLongitude");
            a.elevation = getNumber("WaypointAirportElevation");
            // The record is reused for each airport. Landing aids are filled in only for runway
            // ends that have one, so without this an end could keep the aid of the airport before.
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
                // Selects the runway that the property reads below refer to, so it has to come
                // before them.
                setNumber("WaypointAirportCurrentRunway", r);
                char designation[20];
                textutil::copyText(designation, getString("WaypointAirportRunwayDesignation"));
                logLine("Runway: %s", designation);
                const char* cursor = designation;
                char first[16];
                // A runway with no designation takes no slot, because the count goes up only after
                // an end is filled.
                if (!nextPart(cursor, first)) {
                    continue;
                }
                RunwayInfo& end1 = a.runways[a.runwayCount];
                textutil::copyText(end1.designation, first);
                end1.latitude = getNumber("WaypointAirportRunwayLatitude");
                end1.longitude = getNumber("WaypointAirportRunwayLongitude");
                end1.elevation = getNumber("WaypointAirportRunwayElevation");
                // Turns the module's direction into a magnetic heading: direction 100 with
                // variation 15 gives 85.
                end1.heading = getNumber("WaypointAirportRunwayDirection") - variation;
                end1.length = getNumber("WaypointAirportRunwayLength");
                end1.width = getNumber("WaypointAirportRunwayWidth");
                a.runwayCount += 1;
                char second[16];
                // A designation with a single part gives one end only. The second test keeps the
                // other end from going past the array when the first took the last slot.
                if (!nextPart(cursor, second) || a.runwayCount >= kMaxRunways) {
                    continue;
                }
                RunwayInfo& end2 = a.runways[a.runwayCount];
                textutil::copyText(end2.designation, second);
                // Both ends take the one position and elevation read for the runway.
                end2.latitude = end1.latitude;
                end2.longitude = end1.longitude;
                end2.elevation = end1.elevation;
                end2.heading = end1.heading + 180.0;
                // Keeps the opposite heading from passing 360: 160 gives 340, while 200 gives 380
                // and so 20. Exactly 360 is kept as it is.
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
                // Selects the entry for the type, name and value reads below, as the runway index
                // did above.
                setNumber("WaypointAirportCurrentFrequency", f);
                double type = getNumber("WaypointAirportFrequencyType");
                if (type == 1.0) {
                    const char* name = getString("WaypointAirportFrequencyName");
                    double value = getNumber("WaypointAirportFrequencyValue");
                    logLine("RAW Freq Data Type 1 : %s (%.4f)", name != nullptr ? name : "", value);
                    // A full list skips this entry but not the rest of the loop, since landing
                    // aids may still follow.
                    if (a.frequencyCount >= kMaxFrequencies) {
                        continue;
                    }
                    FrequencyInfo& entry = a.frequencies[a.frequencyCount];
                    textutil::copyText(entry.name, name);
                    for (char* c = entry.name; *c != '\0'; ++c) {
                        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
                    }
                    // The module's value is divided down to MHz: 118300000 becomes 118.3.
                    entry.value = value / 1000000.0;
                    logLine("COM name : %s", entry.name);
                    a.frequencyCount += 1;
                } else if (type == 2.0) {
                    char name[20];
                    textutil::copyText(name, getString("WaypointAirportFrequencyName"));
                    double value = getNumber("WaypointAirportFrequencyValue");
                    // The name is a four-character prefix ("ILS ") and the runway designation.
                    if (std::strlen(name) < 4) {
                        continue;
                    }
                    // Looks through the runway ends filled above, so the runways must be read
                    // before the frequencies. "ILS 16R" sets the aid of end "16R"; if two aids
                    // name the same end, the later one stays.
                    for (int32_t r = 0; r < a.runwayCount; ++r) {
                        RunwayInfo& runway = a.runways[r];
                        // The length check above keeps name + 4 inside the string. A name of just
                        // four characters leaves "", which matches no end because stored
                        // designations are not empty.
                        if (std::strcmp(runway.designation, name + 4) == 0) {
                            runway.aidFrequency = value / 1000000.0;
                            // Keeps the first three characters of the prefix, without its blank:
                            // "ILS".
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
            // Done last, once the record is filled: clearing the request and setting the result
            // together make requestComplete() true.
            pendingRequest = kNoRequest;
            result = &requestedAirport;
            return;
        }
        case kVorRequest:
        case kNdbRequest:
        case kFacilityRequest: {
            // The three kinds differ mainly in the start of their property names; "WaypointVor"
            // and "Ident" give "WaypointVorIdent".
            const char* prefix = pendingRequest == kVorRequest   ? "WaypointVor"
                                 : pendingRequest == kNdbRequest ? "WaypointNdb"
                                                                 : "Facility";
            char property[48];
            std::snprintf(property, sizeof property, "%sIdent", prefix);
            const char* s = getString(property);
            // As for airports, an empty identifier leaves the request pending for a later poll.
            if (s == nullptr || s[0] == '\0') {
                return;
            }
            NavaidInfo& n = requestedNavaid;
            std::snprintf(property, sizeof property, "%sLatitude", prefix);
            n.latitude = getNumber(property);
            std::snprintf(property, sizeof property, "%sLongitude", prefix);
            n.longitude = getNumber(property);
            // Neither value is read for a plain facility. They are zeroed because the shared
            // record may still hold those of an earlier VOR or NDB.
            if (pendingRequest == kFacilityRequest) {
                n.elevation = 0.0;
                n.frequency = 0.0;
            } else {
                std::snprintf(property, sizeof property, "%sElevation", prefix);
                n.elevation = getNumber(property);
                std::snprintf(property, sizeof property, "%sFrequency", prefix);
                // VOR values are scaled to MHz and NDB values to kHz: 113700000 becomes 113.7 and
                // 362000 becomes 362.
                double divisor = pendingRequest == kVorRequest ? 1000000.0 : 1000.0;
                n.frequency = getNumber(property) / divisor;
                n.found = 1;
            }
            // The kind is cleared only here because the prefix, the facility test and the divisor
            // above depend on it.
            pendingRequest = kNoRequest;
            result = &requestedNavaid;
            return;
        }
        default:
            return;
    }
}

}  // namespace nav
