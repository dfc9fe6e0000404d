// Access to the simulator's GPS module "fs9gps" through its property objects.
#pragma once

#include <cstdint>

#include "gauge/gauge_api.h"
#include "nav/records.h"

namespace nav {

// How long something has waited for the GPS module: simulation time and updates since it was
// first seen waiting. It is overdue only once both limits are passed, so neither time
// acceleration (much time in few updates) nor a stopped clock gives up on a module that would
// still answer.
struct RequestWait {
    static constexpr double kTimeLimit = 10.0;  // seconds of simulation time
    static constexpr int32_t kUpdateLimit = 20;

    // Counts one update at simulation time now; true once the wait is over both limits. A clock
    // that went back (a new flight loaded) starts the wait again.
    bool overdue(double now) {
        if (since < 0.0 || now < since) {
            since = now;
            updates = 0;
            return false;
        }
        if (updates < kUpdateLimit) {
            ++updates;
        }
        return now - since >= kTimeLimit && updates >= kUpdateLimit;
    }
    void reset() {
        since = -1.0;
        updates = 0;
    }
    double since = -1.0;  // negative: not waiting
    int32_t updates = 0;
};

enum PendingRequest : int32_t {
    kNoRequest = 0,
    kAirportRequest = 1,
    kVorRequest = 2,
    kNdbRequest = 3,
    kFacilityRequest = 4,
};

// Of a count the module reports, at most `cap` entries are read: a module reporting millions
// must not make one update take seconds. A cut is logged.
int32_t readableCount(int32_t reported, int32_t cap, const char* what);

class GpsBridge {
  public:
    // Obtains the three interface objects through the gauge interface.
    GpsBridge();
    ~GpsBridge();
    GpsBridge(const GpsBridge&) = delete;
    GpsBridge& operator=(const GpsBridge&) = delete;

    // Property accessors by name; the id is looked up every time.
    double getNumber(const char* property) const;
    const char* getString(const char* property) const;  // owned by the module, may be null
    void setNumber(const char* property, double value) const;
    void setString(const char* property, const char* value) const;

    // Facility requests; each replaces any request in progress.
    void requestAirport(const char* ident);
    void requestVor(const char* icao);
    void requestNdb(const char* icao);
    void requestFacility(const char* icao);

    // Collects a completed request; called by every update.
    void pollRequest();

    // A request is complete when nothing is pending and a result is there.
    bool requestComplete() const { return pendingRequest == kNoRequest && result != nullptr; }

    // Drops the interface pointers and the request (destruction of the FMC).
    void detach();

    gauge::AircraftCCallback* aircraftCallback = nullptr;
    gauge::PanelCCallback* propertyDirectory = nullptr;
    gauge::GaugeCCallback* propertyAccess = nullptr;
    int32_t pendingRequest = kNoRequest;
    const void* result = nullptr;  // &requestedAirport or &requestedNavaid
    AirportInfo requestedAirport{};
    NavaidInfo requestedNavaid{};
    // How long the pending request has waited.
    RequestWait requestWait;
    // The pending request was started by a key (not by the flight plan sync).
    bool startedByKey = true;
    // Set when a request was given up; the FMC's dispatch consumes it.
    bool requestAbandoned = false;
    // The candidate the candidate lookup is completing, and how long it has waited.
    int32_t watchedCandidate = -1;
    RequestWait candidateWait;
    // The flight plan count last logged as cut.
    uint32_t cutPlanCount = 0;

    // Gives the pending request up once it is overdue; true when it did. Called once an update.
    bool expireRequest(double now);

  private:
    void startRequest(int32_t kind);
    int32_t propertyId(const char* property) const;
};

}  // namespace nav
