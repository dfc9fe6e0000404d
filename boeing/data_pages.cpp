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
    if (ilsFrequency > 0.0f) {
        s.data(right(1)).format("%.3f", ilsFrequency);
    } else {
        s.data(right(1)).text("---.---");
    }
    s.label(right(2)).text("ILS COURSE");
    if (ilsCourse >= 0) {
        s.data(right(2)).format("%d", ilsCourse);
    } else {
        s.data(right(2)).text("---");
    }
    s.label(left(6)).text("EXPORT");
    s.data(left(6)).text("<FPLN");
    s.label(right(6)).text("AUTOTUNE");
    s.data(right(6)).text(autotuneOn ? "ON" : "OFF");
}

void BoeingFMC::dataIndexKey(int key) {
    switch (key) {
        case fmc::k1R: {
            // Unreadable text counts as 0, and a value that is not finite is no frequency.
            double frequency = 0.0;
            if (!fmc::readDecimal(scratchpad, frequency)) {
                frequency = 0.0;
            }
            if (frequency >= 108.0 && frequency < 118.0) {
                ilsFrequency = static_cast<float>(frequency);
                clearScratchpad();
            } else {
                setMessage("ENTRY OUT OF RANGE");
            }
            return;
        }
        case fmc::k2R: {
            // Unreadable text counts as -1; beyond the 32-bit range it is out of range too.
            int32_t course = -1;
            if (!fmc::readInteger(scratchpad, course) || course < 0) {
                setMessage("ENTRY OUT OF RANGE");
                return;
            }
            ilsCourse = courseWithin360(course);
            clearScratchpad();
            return;
        }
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
