// PROGRESS page: the waypoint just passed, the active one with the leg to it, and the
// destination with the distance still to fly. Its keys are routed by the page table.
#include "boeing/boeing_fmc.h"
#include "nav/convert.h"

namespace boeing {

using fmc::left;
using fmc::right;

void BoeingFMC::renderProgress() {
    fmc::Screen s = screen();
    s.titleFormat("%s PROGRESS", flightNumber);
    uint32_t n = planLength();
    if (n > 0) {
        uint32_t active = activeIndex();
        s.label(left(1)).text("FROM");
        // Not yet sequenced (active 0): no waypoint passed and no leg to show.
        if (active != 0 && active < n) {
            const nav::PlanWaypoint& passed = planWaypoints[active - 1];
            s.label(left(2)).format("%03d", nav::truncateToInt(passed.legCourse));
            s.data(left(1)).text(passed.ident);
            s.data(left(2)).text(planWaypoints[active].ident);
            s.label(right(2)).text("DTG");
            s.data(right(2)).format("%d", nav::truncateToInt(passed.legDistance));
        }
        s.label(left(4)).text("DEST");
        s.data(left(4)).text(planWaypoints[n - 1].ident);
        s.label(right(4)).text("DTG");
        s.data(right(4)).format("%d", nav::truncateToInt(totalDistance));
    }
    dashes(s, 6);
    s.data(left(6)).text("<INDEX");
    s.data(right(6)).text("ROUTE>");
}

}  // namespace boeing
