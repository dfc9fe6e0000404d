// LEGS page: the legs from the active waypoint on, five per sub-page, and the route edits of its
// row keys. With the companion display in plan view it also shows and steps the plan's centre.
#include "boeing/boeing_fmc.h"
#include "gauge/module_state.h"
#include "nav/convert.h"
#include "textutil/bounded.h"

namespace boeing {

using fmc::kListRows;
using fmc::left;
using fmc::right;

int64_t BoeingFMC::legsTop() const {
    return listFirst(pageIndex) + activeIndex();
}

void BoeingFMC::renderLegs() {
    fmc::Screen s = screen();
    s.title("ACT RTE   LEGS");
    bool centreMode = planCentreMode();
    if (!planActive) {
        s.data(left(1)).text("NO ROUTE");
        pageCount = 1;
    } else {
        int64_t n = planLength();
        int64_t active = activeIndex();
        // Rows from the active waypoint to the one before the destination: one sub-page at
        // least, also with the destination active.
        setPlanPageCount(listPageCount(n - active - 2));
        int64_t top = legsTop();
        planTop = topField(top);
        int64_t centre = centreMode ? gauge::centreWaypoint() : -1;
        // The destination is never listed.
        for (int64_t i = top, end = listEnd(top, n - 1); i < end; ++i) {
            int row = static_cast<int>(i - top) + 1;
            if (i != 0) {
                const nav::PlanWaypoint& previous = planWaypoints[i - 1];
                s.label(left(row)).format("  %03d\xB0", nav::truncateToInt(previous.legCourse));
                float distance = i == active ? activeDistance : previous.legDistance;
                s.label(right(row)).format("%d NM      ", nav::truncateToInt(distance));
                if (centreMode) {
                    s.centre(row).text(i == centre ? "<CTR>" : "");
                }
            }
            s.data(left(row)).text(planWaypoints[i].ident);
            s.data(right(row)).text("---/-----");
        }
    }
    dashes(s, 6);
    s.data(left(6)).text("<INDEX");
    if (centreMode) {
        s.data(right(6)).text("STEP>");
    }
}

void BoeingFMC::stepCentre() {
    int64_t n = planLength();
    int64_t first = legsTop();
    // Without a listed row there is nothing to centre on, and the destination is never one.
    if (first >= n - 1) {
        return;
    }
    int64_t centre = gauge::centreWaypoint();
    if (centre >= first) {
        centre += 1;
        if (centre >= first + kListRows || centre >= n - 1) {
            centre = first;
        }
    } else {
        centre = first;
    }
    gauge::setCentreWaypoint(static_cast<int32_t>(centre));
}

void BoeingFMC::legsPageKey(int key) {
    if (key == fmc::k6L) {
        showPage(kInitRefIndexPage);
        return;
    }
    if (key == fmc::k6R) {
        if (planCentreMode()) {
            stepCentre();
        }
        return;
    }
    if (fmc::isRight(key) || !planActive || gpsBridge == nullptr) {
        return;
    }
    int64_t n = planLength();
    int64_t active = activeIndex();
    int64_t row = legsTop() + key;
    if (row >= n) {
        return;
    }
    auto index = static_cast<uint32_t>(row);
    if (legsSelectionHeld) {
        // A selection made before the plan was shortened may point past it: nothing to fly to.
        uint32_t selected = legsSelection;
        if (selected < n) {
            if (row == active) {
                directToIndex(selected);
            } else if (index < selected) {
                // Each delete removes the waypoint now at the row: the selected one moves up.
                for (uint32_t remaining = selected - index; remaining > 0; --remaining) {
                    gpsBridge->setNumber("FlightPlanDeleteWaypoint", index);
                }
            }
        }
        clearScratchpad();
        clearLegsSelection();
        return;
    }
    if (!textutil::isEmpty(scratchpad)) {
        returnPage = currentPage;
        returnPageIndex = pageIndex;
        if (row == active) {
            directToEntry();
        } else {
            flightPlanLineKey(index);
        }
        return;
    }
    if (deleteMode) {
        flightPlanLineKey(index);
        return;
    }
    legsSelection = index;
    legsSelectionHeld = true;
    textutil::copyText(scratchpad, planWaypoints[index].ident);
}

}  // namespace boeing
