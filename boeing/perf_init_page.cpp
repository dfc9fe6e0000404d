// PERF INIT page: the weights read live from the simulator, and the cost index, cruise altitude
// and transition altitude entries.
#include "boeing/boeing_fmc.h"
#include "fmc/entry.h"
#include "gauge/simulator.h"

namespace boeing {

using fmc::left;
using fmc::right;

void BoeingFMC::renderPerfInit() {
    fmc::Screen s = screen();
    s.title("PERF INIT");
    // Both weights are read in pounds on each draw and kept undivided; only the display turns them
    // into thousands.
    double gross = gauge::aircraftVar("TOTAL WEIGHT", "Pound", 0);
    double fuel = gauge::aircraftVar("FUEL TOTAL QUANTITY WEIGHT", "Pound", 0);
    s.label(left(1)).text("GW/CRZ CG");
    s.data(left(1)).format("%.1f/25.0%%", gross / 1000.0);
    s.label(left(2)).text("FUEL");
    s.data(left(2)).format("%.1f", fuel / 1000.0);
    s.label(left(3)).text("ZFW");
    // Worked out as gross less fuel, not read: 140000 and 40000 pounds show as 100.0.
    s.data(left(3)).format("%.1f", (gross - fuel) / 1000.0);
    s.label(left(4)).text("RESERVES");
    s.data(left(4)).text("--.-");
    s.label(left(5)).text("COST INDEX");
    s.data(left(5)).format("%d", costIndex);
    s.label(right(1)).text("CRZ ALT");
    s.data(right(1)).format("%d", cruiseAltitude);
    s.label(right(2)).text("CRZ WIND");
    s.data(right(2)).text("---\xB0/---");
    s.label(right(5)).text("TRANS ALT");
    s.data(right(5)).format("%d", transitionAltitude);
    dashes(s, 6);
    s.data(left(6)).text("<INDEX");
}

void BoeingFMC::perfInitPageKey(int key) {
    // The switch only picks the field to write, and the check, scaling and store below serve all
    // three entries. Keys without an entry return before the scratchpad is read.
    int32_t* field = nullptr;
    switch (key) {
        case fmc::k6L:
            showPage(kInitRefIndexPage);
            return;
        case fmc::k5L:
            field = &costIndex;
            break;
        case fmc::k1R:
            field = &cruiseAltitude;
            break;
        case fmc::k5R:
            field = &transitionAltitude;
            break;
        default:
            return;
    }
    int32_t value = 0;
    // Zero is refused just like text that does not read as a number, and the field keeps its old
    // value.
    if (!fmc::readInteger(scratchpad, value) || value == 0) {
        setMessage("INVALID ENTRY");
        return;
    }
    // Altitudes from 1 to 999 are flight levels; the cost index is taken as typed.
    if (field != &costIndex && value >= 1 && value <= 999) {
        // 350 becomes 35000, while 1000 is stored as typed.
        value *= 100;
    }
    *field = value;
    // Reached only after the value is stored, so a refused entry never gets here.
    clearScratchpad();
}

}  // namespace boeing
