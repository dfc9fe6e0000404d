// RTE pages: origin, destination, flight number, departure runway and the route commands on
// sub-page 1; the route as VIA / TO pairs on the sub-pages after it, where a waypoint can be
// inserted before any listed one.
#include <cstring>

#include "boeing/boeing_fmc.h"
#include "gauge/log.h"
#include "textutil/bounded.h"

namespace boeing {

using fmc::kListRows;
using fmc::left;
using fmc::right;

namespace {
// Four box characters: an entry is required.
constexpr const char* kBoxes = "\x7F\x7F\x7F\x7F";
}  // namespace

void BoeingFMC::renderRoute() {
    fmc::Screen s = screen();
    s.title("RTE");
    // Sub-page 1, then the waypoints between origin and destination.
    setPlanPageCount(listPageCount(int64_t{planLength()} - 2) + 1);
    if (pageIndex == 0) {
        renderRouteSummary(s);
    } else {
        renderRouteList(s);
    }
}

void BoeingFMC::renderRouteSummary(fmc::Screen& s) {
    s.label(left(1)).text("ORIGIN");
    s.label(right(1)).text("DEST");
    s.data(left(1)).text(!planActive && !departureAirport.valid ? kBoxes : departureAirport.ident);
    s.data(right(1)).text(!planActive && !arrivalAirport.valid ? kBoxes : arrivalAirport.ident);
    s.label(left(2)).text("CO ROUTE");
    s.data(left(2)).text("-----");
    s.label(right(2)).text("FLT NO.");
    s.data(right(2)).text(flightNumber);
    s.label(left(3)).text("RUNWAY");
    s.data(left(3)).text(textutil::isEmpty(departureRunway) ? "-----" : departureRunway);
    if (planActive) {
        s.label(left(4)).text("SAVE");
        s.data(left(4)).text("<ROUTE");
    }
    s.label(right(4)).text("ROUTE");
    s.data(right(4)).text("REQUEST>");
    dashes(s, 5);
    s.data(right(6)).text("PERF INIT>");
}

void BoeingFMC::renderRouteList(fmc::Screen& s) {
    if (!planActive) {
        s.data(left(1)).text("NO ROUTE");
    } else {
        s.label(left(1)).text("VIA");
        s.label(right(1)).text("TO");
        int64_t n = planLength();
        int64_t top = listFirst(pageIndex - 1) + 1;
        planTop = topField(top);
        // The destination is not listed.
        int row = 1;
        for (int64_t i = top, end = listEnd(top, n - 1); i < end; ++i, ++row) {
            const nav::PlanWaypoint& w = planWaypoints[i];
            s.data(left(row)).text(textutil::isEmpty(w.airway) ? "DIRECT" : w.airway);
            s.data(right(row)).text(w.ident);
        }
        // The row after the last one: an entry there goes in before the destination.
        if (row <= kListRows) {
            s.data(left(row)).text("-----");
            s.data(right(row)).text("-----");
        }
    }
    dashes(s, 6);
    s.data(right(6)).text("PERF INIT>");
}

void BoeingFMC::routePageKey(int key) {
    if (key == fmc::k6R) {
        showPage(kPerfInitPage);
        return;
    }
    if (pageIndex == 0) {
        routeSummaryKey(key);
        return;
    }
    if (!fmc::isRight(key) || !planActive) {
        return;
    }
    // The index of the row as drawn: planTop of this sub-page.
    int64_t index = listFirst(pageIndex - 1) + 1 + (key - fmc::k1R);
    logLine("Insertion at index %d", static_cast<int>(index < INT32_MAX ? index : INT32_MAX));
    if (index < planLength()) {
        returnPage = currentPage;
        returnPageIndex = pageIndex;
        flightPlanLineKey(static_cast<uint32_t>(index));
    }
}

bool BoeingFMC::enterAirport(nav::AirportInfo& airport, int32_t startActivity) {
    // An identifier longer than the record holds would be looked up cut: refuse it instead.
    if (std::strlen(scratchpad) >= sizeof airport.ident) {
        setMessage("INVALID ENTRY");
        return false;
    }
    textutil::copyText(airport.ident, scratchpad);
    airport.valid = 0;
    activity = startActivity;
    return true;
}

void BoeingFMC::routeSummaryKey(int key) {
    bool typed = !textutil::isEmpty(scratchpad);
    switch (key) {
        case fmc::k1L:
            if (typed) {
                if (enterAirport(departureAirport, fmc::kFromAirportEntry)) {
                    arrivalPending = false;
                }
            } else if (departureAirport.valid && !textutil::isEmpty(departureAirport.ident)) {
                textutil::copyText(scratchpad, departureAirport.ident);
            }
            break;
        case fmc::k1R:
            // The scratchpad keeps the entry until the new route is made.
            if (typed) {
                enterAirport(arrivalAirport, fmc::kToAirportEntry);
            } else if (arrivalAirport.valid && !textutil::isEmpty(arrivalAirport.ident)) {
                textutil::copyText(scratchpad, arrivalAirport.ident);
            }
            break;
        case fmc::k3L: {
            if (!typed) {
                break;
            }
            int32_t count = departureAirport.runwayCount < nav::kMaxRunways
                                ? departureAirport.runwayCount
                                : nav::kMaxRunways;
            for (int32_t i = 0; i < count; ++i) {
                if (std::strcmp(departureAirport.runways[i].designation, scratchpad) == 0) {
                    textutil::copyText(departureRunway, departureAirport.runways[i].designation);
                    clearScratchpad();
                    return;
                }
            }
            setMessage("NOT IN DATABASE");
            break;
        }
        case fmc::k4L:
            if (!planActive) {
                break;
            }
            exportAndReport();
            break;
        case fmc::k2R:
            if (typed) {
                textutil::copyText(flightNumber, scratchpad);
                clearScratchpad();
            }
            break;
        case fmc::k4R:
            setMessage("INOP");
            break;
        default:  // CO ROUTE and the rows without an entry
            break;
    }
}

}  // namespace boeing
