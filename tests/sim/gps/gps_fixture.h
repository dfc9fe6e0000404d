// The GPS stand-in loaded with the shipped navigation data.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "sim/gps/gps_stand_in.h"
#include "tests/support/build_paths.h"

namespace gpstest {

class GpsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gps = std::make_unique<sim::GpsStandIn>(buildpaths::inSource("sim/data"));
        ASSERT_EQ(gps->databaseError(), "");
    }

    // One simulator frame with the aircraft where the test put it.
    void frame() { gps->update(aircraft); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
        }
    }
    void placeAircraft(double latitude, double longitude) {
        aircraft.latitude = latitude;
        aircraft.longitude = longitude;
        frame();
    }
    sim::GpsPlanWaypoint fromDatabase(const char* key) {
        sim::GpsPlanWaypoint w{};
        EXPECT_TRUE(gps->facilityWaypoint(key, w)) << key;
        return w;
    }

    std::unique_ptr<sim::GpsStandIn> gps;
    sim::AircraftState aircraft{};
};

}  // namespace gpstest
