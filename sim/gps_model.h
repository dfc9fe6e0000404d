// The property model behind the stand-in's "fs9gps" objects.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

struct AircraftState {
    double latitude = 0.0;   // degrees, north positive
    double longitude = 0.0;  // degrees, east positive
    double simTime = 0.0;    // seconds
};

class GpsModel {
  public:
    virtual ~GpsModel() = default;

    // Property directory: name -> id; false (id -1) for a name the model does not know.
    virtual bool propertyId(const char* name, int32_t& id) = 0;
    virtual const char* propertyName(int32_t id) = 0;

    // Property access by id; an unknown id reads as 0 / null and ignores writes.
    virtual void readNumber(int32_t id, double& out) = 0;
    virtual void readText(int32_t id, const char*& out) = 0;
    virtual void writeNumber(int32_t id, double value) = 0;
    virtual void writeText(int32_t id, const char* value) = 0;

    // One simulator update: answers pending facility requests, sequences the plan.
    virtual void update(const AircraftState& aircraft) = 0;

    // Host program: loads a .pln file (false with a message naming what is wrong),
    // and moves the aircraft along the active leg.
    virtual bool loadPlan(const std::string& path, std::string& error) {
        (void)path;
        error = "flight plans are not supported";
        return false;
    }
    virtual void flyActiveLeg(AircraftState& aircraft, double seconds, double speedKt) {
        (void)aircraft;
        (void)seconds;
        (void)speedKt;
    }

    // Host program: puts the aircraft on the first waypoint of the plan; false without a plan.
    virtual bool startPosition(AircraftState& aircraft) {
        (void)aircraft;
        return false;
    }
    // Magnetic variation in degrees at a position, east positive (true = magnetic + variation),
    // so that the simulator's variation matches the headings the model reports.
    virtual double magneticVariation(double latitude, double longitude) {
        (void)latitude;
        (void)longitude;
        return 0.0;
    }
    // Identifier of the station a receiver tuned to frequency picks up at a position: kind 'V'
    // (a VOR, MHz) or 'N' (an NDB, kHz). Null when none is in range; the text lives as long as
    // the model.
    virtual const char* stationOn(char kind, double frequency, double latitude, double longitude) {
        (void)kind;
        (void)frequency;
        (void)latitude;
        (void)longitude;
        return nullptr;
    }
};

}  // namespace sim

#include <memory>

namespace sim {

// The model the stand-in serves under "fs9gps".
std::unique_ptr<GpsModel> createGpsModel();

}  // namespace sim
