// The shared data pages as the Boeing look shows them: DATA gains the approach ILS settings and
// AUTOTUNE, and the RUNWAYS and COMS lists are paged with NEXT / PREV PAGE.
#include "boeing/boeing_fmc.h"
#include "fmc/entry.h"

namespace boeing {

using fmc::left;
using fmc::right;

void BoeingFMC::renderDataIndex() {
    FMC::renderDataIndex();
    fmc::Screen s = screen();
    s.label(right(1)).text("ARRIVAL ILS");
    s.label(right(2)).text("ILS COURSE");
    drawIls(s, right(1), right(2));
    s.label(left(6)).text("EXPORT");
    s.data(left(6)).text("<FPLN");
    s.label(right(6)).text("AUTOTUNE");
    s.data(right(6)).text(autotuneOn ? "ON" : "OFF");
}

void BoeingFMC::dataIndexKey(int key) {
    switch (key) {
        case fmc::k1R:
            enterIlsFrequency(scratchpad);
            return;
        case fmc::k2R:
            enterIlsCourse(scratchpad);
            return;
        case fmc::k6R:
            toggleAutotune();
            return;
        default:
            FMC::dataIndexKey(key);
            return;
    }
}

void BoeingFMC::airportPageKey(int key) {
    switch (key) {
        case fmc::k5L:
            showPage(kRunwaysPage);
            pageIndex = 0;
            break;
        case fmc::k6L:
            showPage(kDataIndexPage);
            break;
        case fmc::k5R:
            showPage(kComsPage);
            pageIndex = 0;
            break;
        default:
            break;
    }
}

void BoeingFMC::renderRunways() {
    pageCount = listPageCount(workingAirport.runwayCount);
    listTop = topField(listFirst(pageIndex));
    FMC::renderRunways();
}

void BoeingFMC::renderComs() {
    pageCount = listPageCount(workingAirport.frequencyCount);
    listTop = topField(listFirst(pageIndex));
    FMC::renderComs();
}

}  // namespace boeing
