// INIT page: the FROM/TO pair (a new flight plan from two airports), flight number, aircraft
// position, cost index and cruise flight level.
#include <cstdint>
#include <cstring>

#include "airbus/airbus_fmc.h"
#include "fmc/entry.h"
#include "nav/geo.h"
#include "textutil/bounded.h"

namespace airbus {

using fmc::left;
using fmc::right;

void AirbusFMC::renderInit() {
    fmc::Screen s = screen();
    s.title("INIT");
    for (uint32_t i = 0; i < lineCount; ++i) {
        s.data(static_cast<int>(i)).colour(kCyan);
    }
    s.label(left(1)).text("CO RTE");
    s.data(left(1)).text("----");
    s.label(right(1)).text("FROM/TO");
    if (const uint32_t count = planEntries(); count > 0) {
        // After a direct-to the first entry is the turn point: FROM keeps the airport shown.
        if (std::strcmp(planWaypoints[0].ident, turnPointName) != 0) {
            textutil::copyText(initFrom, planWaypoints[0].ident);
        }
        textutil::copyText(initTo, planWaypoints[count - 1].ident);
        s.data(right(1)).format("%s/%s", initFrom, initTo);
    } else {
        s.data(right(1)).text("OOOO/OOOO").colour(kAmber);
    }
    s.label(left(2)).text("ALTN RTE");
    s.data(left(2)).text("----");
    s.label(right(2)).text("ALTN");
    s.data(right(2)).text("----");
    s.label(left(3)).text("FLT NBR");
    s.data(left(3)).text(flightNumber);
    s.data(right(3)).text("ALIGN IRS>").colour(kAmber);
    nav::Position aircraft{};
    nav::presentPosition(&aircraft);
    s.label(left(4)).text("LAT");
    s.data(left(4)).text(nav::latitudePageText(aircraft.latitude));
    s.label(right(4)).text("LON");
    s.data(right(4)).text(nav::longitudePageText(aircraft.longitude));
    s.label(left(5)).text("COST INDEX");
    s.data(left(5)).format("%d", costIndex);
    s.label(left(6)).text("CRZ FL");
    s.data(left(6)).format("FL%d", cruiseAltitude / 100);
}

bool AirbusFMC::takeInteger(int32_t& value) {
    if (textutil::isEmpty(scratchpad)) {
        return false;
    }
    // An entry that is no number, or none that fits, is consumed all the same.
    const bool read = fmc::readInteger(scratchpad, value);
    clearScratchpad();
    return read;
}

void AirbusFMC::initPageKey(int key) {
    switch (key) {
        case fmc::k1L:
        case fmc::k2L:
            setMessage("INOP");
            return;
        case fmc::k3L:
            if (!textutil::isEmpty(scratchpad)) {
                textutil::copyText(flightNumber, scratchpad);
                clearScratchpad();
            }
            return;
        case fmc::k5L: {
            int32_t value = 0;
            if (takeInteger(value)) {
                costIndex = value;
            }
            return;
        }
        case fmc::k6L: {
            int32_t value = 0;
            if (takeInteger(value)) {
                // Below 1000 the entry is a flight level; one whose feet do not fit is refused.
                const int64_t feet = value < 1000 ? int64_t{value} * 100 : value;
                if (feet >= INT32_MIN && feet <= INT32_MAX) {
                    cruiseAltitude = static_cast<int32_t>(feet);
                }
            }
            return;
        }
        case fmc::k1R:
            fromToEntry();
            return;
        default:
            return;
    }
}

void AirbusFMC::fromToEntry() {
    if (std::strchr(scratchpad, '/') == nullptr) {
        setMessage("FORMAT ERROR");
        return;
    }
    // Split at the slash itself, whatever the entry separator; empty parts are skipped.
    const fmc::EntryFields parts = fmc::splitEntry(scratchpad, "/");
    if (parts.count < 2) {
        setMessage("FORMAT ERROR");
        return;
    }
    textutil::copyText(departureAirport.ident, parts.a);
    departureAirport.valid = 0;
    textutil::copyText(arrivalAirport.ident, parts.b);
    arrivalAirport.valid = 0;
    activity = fmc::kFromAirportEntry;
    arrivalPending = true;
}

}  // namespace airbus
