// The steady per-call path of the GPS stand-in allocates nothing: property reads and writes by
// id, and updates with nothing pending.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "sim/gps/gps_stand_in.h"

namespace {
// The replaced operators below serve the whole program, the test framework included, so
// allocations count only while this is set. Both variables are atomic because any thread may
// allocate.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    // malloc may return null for zero bytes, but operator new must give a real pointer, so zero
    // becomes one.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
// Forwards to the single-object form, which does the counting; counting here as well would make
// each array count twice.
void* operator new[](std::size_t size) {
    return operator new(size);
}
// Counts like the throwing form but hands a null back to the caller in place of an exception.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// Every form of delete ends in free because every form of new above takes its memory from malloc.
// The two sets must stay paired.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

TEST(GpsAllocation, SteadyPathAllocatesNothing) {
    sim::GpsStandIn gps(TAVISK_SIM_DATA_FOLDER);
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

    // Counting starts only after the database is loaded and the first requests and update are
    // done, since that setup may allocate.
    counting = true;
    for (int round = 0; round < 3; ++round) {
        for (int32_t id = 0; id < sim::kPropertyCount; ++id) {
            int32_t back = -1;
            gps.propertyId(gps.propertyName(id), back);
            double number = 0.0;
            const char* text = nullptr;
            // Each id is read both as a number and as text, whatever its kind, so refused reads
            // are measured as well.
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
    // Switched off before the checks, whose strings and messages may allocate themselves.
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    // The reads did see the data.
    EXPECT_EQ(gps.text("WaypointAirportIdent"), "KSEA");
    // The search began at VNW and was then given TWN, so this result shows that the measured
    // writes took effect and the zero count is not that of an idle module.
    EXPECT_EQ(gps.text("IcaoSearchCurrentIcao"), "VK1    TWN");
}

}  // namespace
