// The gauge thread and the link's receive thread reach the model at once: the host moves the
// aircraft and runs frames while key operations search and edit.
#include <gtest/gtest.h>

#include <thread>

#include "gps_fixture.h"

namespace gpstest {
namespace {

class Concurrency : public GpsTest {};

TEST_F(Concurrency, FramesAndPropertyAccessFromTwoThreads) {
    constexpr int kRounds = 2000;
    sim::AircraftState start{};
    ASSERT_TRUE(gps->startPosition(start));
    std::thread host([&] {
        sim::AircraftState a = start;
        for (int i = 0; i < kRounds; ++i) {
            gps->flyActiveLeg(a, 1.0, 400.0);
            gps->update(a);
        }
    });
    int found = 0;
    for (int i = 0; i < kRounds; ++i) {
        gps->setText("IcaoSearchStartCursor", "VNW");
        gps->setText("IcaoSearchEnterChar", "OLM");
        found += gps->number("IcaoSearchMatchedIcaosNumber") == 1.0 ? 1 : 0;
        int n = static_cast<int>(gps->number("FlightPlanWaypointsNumber"));
        for (int w = 0; w < n; ++w) {
            gps->setNumber("FlightPlanWaypointIndex", w);
            gps->number("FlightPlanWaypointRemainingDistance");
            gps->text("FlightPlanWaypointIdent");
        }
        gps->setNumber("FlightPlanIsActiveWaypointLocked", 0);
    }
    host.join();
    EXPECT_EQ(found, kRounds);
    EXPECT_EQ(gps->updateCount(), static_cast<uint64_t>(kRounds));
    // 2000 s at 400 kt covers the whole plan: the aircraft ended on the last waypoint.
    EXPECT_EQ(gps->activeWaypoint(), 5);
}

}  // namespace
}  // namespace gpstest
