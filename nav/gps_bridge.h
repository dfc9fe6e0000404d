// Access to the simulator's GPS module "fs9gps" through its property objects.
#pragma once

#include <cstdint>

#include "gauge/gauge_api.h"
#include "nav/records.h"

namespace nav {

enum PendingRequest : int32_t {
    kNoRequest = 0,
    kAirportRequest = 1,
    kVorRequest = 2,
    kNdbRequest = 3,
    kFacilityRequest = 4,
};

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
    // Unanswered requests are given up after this much simulation time.
    static constexpr double kRequestTimeout = 10.0;
    // Simulation time at which the pending request was first seen waiting; negative until then.
    double requestStartTime = -1.0;
    // The pending request was started by a key (not by the flight plan sync).
    bool startedByKey = true;
    // Set when a request was given up; the FMC's dispatch consumes it.
    bool requestAbandoned = false;
    // Same watch for the candidate being completed by the candidate lookup.
    int32_t watchedCandidate = -1;
    double candidateStartTime = -1.0;

    // Gives the pending request up when it has waited kRequestTimeout; true when it did.
    bool expireRequest(double now);

  private:
    void startRequest(int32_t kind);
    int32_t propertyId(const char* property) const;
};

}  // namespace nav
