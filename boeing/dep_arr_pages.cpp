// DEP/ARR INDEX, DEPARTURES and ARRIVALS: an airport chosen (the route's origin or destination,
// or any airport typed in), its runway ends listed five per sub-page, and a runway chosen for
// the departure or the arrival.
#include <cstring>

#include "boeing/boeing_fmc.h"
#include "nav/convert.h"
#include "textutil/bounded.h"

namespace boeing {

using fmc::left;
using fmc::right;

namespace {
// Runway ends an airport record holds.
int64_t runwayEnds(const nav::AirportInfo& airport) {
    // Rendering and choosing both index runways[] up to this value, so a negative count becomes 0
    // and one above kMaxRunways is cut to it.
    int32_t count = airport.runwayCount;
    return count < 0 ? 0 : count < nav::kMaxRunways ? count : nav::kMaxRunways;
}
}  // namespace

void BoeingFMC::renderDepArrIndex() {
    fmc::Screen s = screen();
    s.title("DEP/ARR INDEX");
    // The first waypoint serves as origin and the last as destination; a plan of one waypoint
    // shows it on both rows. The length test also keeps n - 1 from wrapping when there is no plan.
    uint32_t n = planLength();
    s.data(left(1)).text("<DEP");
    s.centre(1).text(n > 0 ? planWaypoints[0].ident : "----");
    s.data(right(1)).text("ARR>");
    s.centre(2).text(n > 0 ? planWaypoints[n - 1].ident : "----");
    s.data(right(2)).text("ARR>");
    s.data(left(5)).text("DEP");
    s.centre(5).text("OTHER");
    s.data(right(5)).text("ARR");
    s.data(left(6)).text("<----");
    s.data(right(6)).text("---->");
}

void BoeingFMC::renderRunwayList() {
    fmc::Screen s = screen();
    // DEPARTURES and ARRIVALS share this renderer, so the current page decides the title and which
    // chosen runway is marked.
    bool departures = currentPage == kDeparturesPage;
    s.label(left(1)).text("ILS");
    s.label(right(1)).text("RUNWAYS");
    s.titleFormat("%s %s", workingAirport.ident, departures ? "DEPARTURES" : "ARRIVALS");
    int64_t count = runwayEnds(workingAirport);
    pageCount = listPageCount(count);
    int64_t top = listFirst(pageIndex);
    listTop = topField(top);
    const char* chosen = departures ? departureRunway : arrivalRunway;
    // With 12 runway ends and sub-page index 2, top is 10 and end is 12, so entries 10 and 11 go
    // on rows 1 and 2. At most five rows are filled, which leaves row 6 for the prompts.
    for (int64_t i = top, end = listEnd(top, count); i < end; ++i) {
        const nav::RunwayInfo& runway = workingAirport.runways[i];
        int row = static_cast<int>(i - top) + 1;
        // A runway without an aid frequency leaves its ILS cell blank.
        if (runway.aidFrequency > 0.0) {
            s.data(left(row)).format("%.3f", runway.aidFrequency);
        }
        bool active = std::strcmp(runway.designation, chosen) == 0;
        s.data(right(row)).format("%s %s", active ? "<ACT>" : "", runway.designation);
    }
    dashes(s, 6);
    s.data(left(6)).text("<INDEX");
    s.data(right(6)).text("ROUTE>");
}

void BoeingFMC::chooseRunway(int key) {
    // The runway shown on the row, whichever airport the list shows.
    int64_t i = listFirst(pageIndex) + (key - fmc::k1R);
    // The last sub-page can have rows without a runway; a key beside one does nothing and leaves
    // the scratchpad as it is.
    if (i >= runwayEnds(workingAirport)) {
        return;
    }
    const nav::RunwayInfo& runway = workingAirport.runways[i];
    if (currentPage == kDeparturesPage) {
        chooseDepartureRunway(runway);
    } else {
        chooseArrivalRunway(runway);
    }
    clearScratchpad();
}

void BoeingFMC::otherAirport(fmc::AirportCallback opened) {
    if (textutil::isEmpty(scratchpad)) {
        setMessage("ENTER ICAO");
        return;
    }
    char entry[sizeof scratchpad];
    // The check and the request both use this copy, so they work on the same text even if the
    // scratchpad changes in between.
    textutil::copyText(entry, scratchpad);
    if (checkAirportIdent(entry) != fmc::AirportMatch::Found) {
        setMessage("NOT FOUND");
        return;
    }
    requestAirportForPage(entry, opened);
}

void BoeingFMC::depArrPageKey(int key) {
    if (currentPage == kDepArrIndexPage) {
        switch (key) {
            case fmc::k1L:
            case fmc::k1R:
            case fmc::k2R:
                if (planActive) {
                    // The airport is copied before the page changes, since the list page draws
                    // from workingAirport. Both row 1 keys take the departure airport: 1L lists
                    // its departures, 1R its arrivals. The index page is held on sub-page 0, so
                    // the list starts with its first runways.
                    workingAirport = key == fmc::k2R ? arrivalAirport : departureAirport;
                    showPage(key == fmc::k1L ? kDeparturesPage : kArrivalsPage);
                }
                break;
            case fmc::k6L:
                otherAirport(&FMC::departuresPageCallback);
                break;
            case fmc::k6R:
                otherAirport(&FMC::arrivalsPageCallback);
                break;
            default:
                break;
        }
        return;
    }
    // The row 6 prompts must be tested before isRight(): 6R is a right key too, and chooseRunway()
    // would take it as offset 5, the first runway of the next sub-page.
    if (key == fmc::k6L) {
        showPage(kInitRefIndexPage);
    } else if (key == fmc::k6R) {
        showPage(kRoutePage);
    } else if (fmc::isRight(key)) {
        chooseRunway(key);
    }
}

}  // namespace boeing
