// The steady per-call path of the GPS stand-in allocates nothing: property reads and writes by
// id, and updates with nothing pending.
#include <gtest/gtest.h>

#include "sim/gps/gps_stand_in.h"
#include "tests/support/allocation_hook.h"
#include "tests/support/build_paths.h"

namespace {

using testsupport::allocations;
using testsupport::counting;

TEST(GpsAllocation, SteadyPathAllocatesNothing) {
    sim::GpsStandIn gps(buildpaths::inSource("sim/data"));
    ASSERT_EQ(gps.databaseError(), "");
    gps.setAnswerDelay(1);
    // Answered requests of every kind and a search, so the reads have something to return.
    gps.setText("WaypointAirportICAO", "A      KSEA");
    gps.setText("WaypointVorICAO", "VK1    SEA");
    gps.setText("WaypointNdbICAO", "NK1    BF");
    gps.setText("FacilityICAO", "WK1    MALAY");
    sim::AircraftState a{};
    a.latitude = 47.449;
    a.longitude = -122.3093;
    gps.update(a);

    counting = true;
    for (int round = 0; round < 3; ++round) {
        for (int32_t id = 0; id < sim::kPropertyCount; ++id) {
            int32_t back = -1;
            gps.propertyId(gps.propertyName(id), back);
            double number = 0.0;
            const char* text = nullptr;
            gps.readNumber(id, number);
            gps.readText(id, text);
        }
        for (int i = 0; i < 6; ++i) {
            gps.writeNumber(sim::findProperty("FlightPlanWaypointIndex"), i);
            gps.writeNumber(sim::findProperty("WaypointAirportCurrentRunway"), i % 3);
            gps.writeNumber(sim::findProperty("WaypointAirportCurrentFrequency"), i);
        }
        gps.writeNumber(sim::findProperty("FlightPlanIsActiveWaypointLocked"), 0);
        // Polling by writing the same key again, and a search, are part of the steady path too.
        gps.writeText(sim::findProperty("WaypointVorICAO"), "VK1    SEA");
        gps.writeText(sim::findProperty("IcaoSearchStartCursor"), "VNW");
        gps.writeText(sim::findProperty("IcaoSearchEnterChar"), "TWN");
        gps.writeNumber(sim::findProperty("IcaoSearchMatchedIcao"), 1);
        gps.update(a);
        gps.flyActiveLeg(a, 0.05, 250.0);
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    // The reads did see the data.
    EXPECT_EQ(gps.text("WaypointAirportIdent"), "KSEA");
    EXPECT_EQ(gps.text("IcaoSearchCurrentIcao"), "VK1    TWN");
}

}  // namespace
