/*
 * Holds the gauge interface objects and reads and writes GPS properties through them by name;
 * without the property access object, reads give 0.0 or null and writes do nothing.
 */
#include "nav/gps_bridge.h"

#include "gauge/simulator.h"

namespace nav {

GpsBridge::GpsBridge() {
    propertyDirectory = gauge::gpsPanelCallback();
    aircraftCallback = gauge::gpsAircraftCallback();
    if (aircraftCallback != nullptr) {
        propertyAccess = aircraftCallback->CreateGaugeCCallback();
    }
}

GpsBridge::~GpsBridge() {
    detach();
}

void GpsBridge::detach() {
    // The null check lets the destructor run this again after an explicit detach without releasing
    // the object twice.
    if (propertyAccess != nullptr) {
        propertyAccess->Release();
    }
    aircraftCallback = nullptr;
    propertyDirectory = nullptr;
    propertyAccess = nullptr;
    pendingRequest = kNoRequest;
    result = nullptr;
}

int32_t GpsBridge::propertyId(const char* property) const {
    // The id stays -1 when there is no directory object to look the name up in.
    int32_t id = -1;
    if (propertyDirectory != nullptr) {
        propertyDirectory->ConvertStringToProperty(property, &id);
    }
    return id;
}

double GpsBridge::getNumber(const char* property) const {
    // The default is what the caller gets if no value is written, so 0.0 can also mean "no
    // access".
    double value = 0.0;
    if (propertyAccess != nullptr) {
        propertyAccess->GetPropertyValue(propertyId(property), &value);
    }
    return value;
}

const char* GpsBridge::getString(const char* property) const {
    const char* text = nullptr;
    if (propertyAccess != nullptr) {
        propertyAccess->GetPropertyValue(propertyId(property), &text);
    }
    return text;
}

void GpsBridge::setNumber(const char* property, double value) const {
    if (propertyAccess != nullptr) {
        propertyAccess->SetPropertyValue(propertyId(property), value);
    }
}

void GpsBridge::setString(const char* property, const char* value) const {
    if (propertyAccess != nullptr) {
        propertyAccess->SetPropertyValue(propertyId(property), value);
    }
}

}  // namespace nav
