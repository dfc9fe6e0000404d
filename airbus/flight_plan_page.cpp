// F-PLN and DIR pages: the mirrored flight plan from the waypoint just passed on, and the
// waypoints ahead offered for a direct-to.
#include <algorithm>

#include "airbus/airbus_fmc.h"
#include "gauge/module_state.h"
#include "nav/convert.h"

namespace airbus {

using fmc::left;
using fmc::right;

namespace {
// The ident followed by the runway chosen for it, such as EGLL27R.
void identWithRunway(fmc::Screen& s, int index, const char* ident, const char* runway) {
    s.data(index).format("%s%s", ident, runway);
}
}  // namespace

void AirbusFMC::renderFlightPlan() {
    fmc::Screen s = screen();
    s.title("F-PLN");
    const uint32_t count = planEntries();
    if (count == 0) {
        s.data(left(1)).text("NO FPLN").colour(kGreen);
        return;
    }
    const uint32_t active = activeWaypoint();
    // The waypoint just passed; a module that reports 0 (a plan not yet sequenced) starts at 0.
    const uint32_t passed = active > 0 ? active - 1 : 0;
    planTop = static_cast<int32_t>(passed);
    if (fplnTop < passed) {
        fplnTop = passed;
    }
    const uint32_t last = count - 1;
    const uint64_t end = std::min<uint64_t>(uint64_t{fplnTop} + fmc::kListRows, count);
    for (uint64_t i = fplnTop; i < end; ++i) {
        const nav::PlanWaypoint& entry = planWaypoints[i];
        const int row = static_cast<int>(i - fplnTop) + 1;
        const char* runway = i == 0 ? departureRunway : i == last ? arrivalRunway : "";
        identWithRunway(s, left(row), entry.ident, runway);
        s.data(right(row)).text("---/---");
        if (i == active) {
            s.data(left(row)).colour(kWhite);
            s.data(right(row)).colour(kWhite);
            s.label(left(row + 1)).colour(kWhite);
            s.label(right(row + 1)).colour(kWhite);
        } else {
            s.label(left(row + 1)).colour(kGreen);
            s.label(right(row + 1)).colour(kGreen);
        }
        if (i < last) {
            // The leg being flown is counted from the aircraft.
            const float distance = i + 1 == active ? activeDistance : entry.legDistance;
            s.label(left(row + 1)).format("     %03d\xB0", nav::truncateToInt(entry.legCourse));
            s.label(right(row + 1)).format("%d NM     ", nav::truncateToInt(distance));
        }
    }
    // Written last: it replaces the leg labels of a fifth row.
    s.label(left(6)).text("DEST").colour(kWhite);
    s.label(right(6)).text("TOTAL DIST").colour(kWhite);
    identWithRunway(s, left(6), planWaypoints[last].ident, arrivalRunway);
    s.data(left(6)).colour(kWhite);
    s.data(right(6)).format("%d NM", nav::truncateToInt(totalDistance)).colour(kWhite);
    gauge::setCentreWaypoint(static_cast<int32_t>(fplnTop + 1));
}

void AirbusFMC::flightPlanPageKey(int key) {
    const uint32_t count = planEntries();
    if (count == 0 || fmc::isRight(key)) {
        return;
    }
    if (key == fmc::k6L && count >= 5) {
        flightPlanLineKey(count - 1);  // the destination of row 6
        return;
    }
    const uint64_t index = uint64_t{fplnTop} + static_cast<uint32_t>(key);
    if (index < count) {
        flightPlanLineKey(static_cast<uint32_t>(index));
    }
}

void AirbusFMC::renderDirectTo() {
    fmc::Screen s = screen();
    s.title("DIR");
    s.data(left(1)).text("[   ]").colour(kCyan);
    const uint32_t count = planEntries();
    const uint32_t active = activeWaypoint();
    if (count == 0 || active >= count) {
        s.data(left(1)).text("NO FPLN");
        return;
    }
    const uint64_t end = std::min<uint64_t>(uint64_t{fplnTop} + fmc::kRows, count);
    for (uint64_t i = uint64_t{fplnTop} + 1; i < end; ++i) {
        const int row = static_cast<int>(i - fplnTop) + 1;
        s.data(left(row)).text(planWaypoints[i].ident).colour(i == active ? kWhite : kGreen);
    }
}

void AirbusFMC::directToPageKey(int key) {
    const uint32_t count = planEntries();
    if (count == 0 || fmc::isRight(key)) {
        return;
    }
    if (key == fmc::k1L) {
        directToEntry();
        return;
    }
    const uint64_t index = uint64_t{fplnTop} + static_cast<uint32_t>(key);
    if (index < count) {
        directToIndex(static_cast<uint32_t>(index));
        showPage(kFlightPlanPage);
    }
}

}  // namespace airbus
