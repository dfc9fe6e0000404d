// RADIO NAV page: the simulator's VOR, ILS and ADF radios, read at every drawing and tuned by
// frequency (key events) or by identifier (search, then the radio callbacks); AUTOTUNE.
#include <cstdint>

#include "airbus/airbus_fmc.h"
#include "fmc/entry.h"
#include "gauge/simulator.h"
#include "nav/convert.h"
#include "nav/geo.h"
#include "textutil/bounded.h"

namespace airbus {

using fmc::left;
using fmc::right;

namespace {

constexpr const char* kOutOfRange = "ENTRY OUT OF RANGE";

// Nibble n (0 lowest) of a BCD value.
int digit(uint32_t value, int n) {
    // For 111.70 MHz the value is 0x1170: digit 1 shifts it right by 4 bits to 0x117 and keeps the
    // low nibble, 7.
    return static_cast<int>((value >> (4 * n)) & 0xFu);
}

// A VOR / ILS frequency: 108.00 to 117.99 MHz.
bool navFrequency(double mhz) {
    // The upper bound is exclusive, so 117.995 passes and 118.0 does not. NaN fails both
    // comparisons.
    return mhz >= 108.0 && mhz < 118.0;
}

// Above 9999.9 kHz the BCD digits of the ADF events cannot hold the frequency.
bool adfFrequency(double khz) {
    return khz > 0.0 && khz < 10000.0;
}

}  // namespace

// Texts are written first and coloured together near the end. Nothing is cached between drawings
// except the idents, which come from members set when a station is tuned.
void AirbusFMC::renderRadioNav() {
    fmc::Screen s = screen();
    s.title("RADIO NAV");
    const auto nav1 = static_cast<uint32_t>(gauge::readVarInteger(gauge::kNav1Frequency));
    const auto nav2 = static_cast<uint32_t>(gauge::readVarInteger(gauge::kNav2Frequency));

    s.label(left(1)).text("VOR1");
    s.label(left(2)).text("CRS");
    if (autotuneDone) {
        // NAV 1 now carries the ILS.
        s.data(left(1)).text("---/---.--");
        s.data(left(2)).text("---");
    } else {
        // The BCD value leaves out the leading 1 of the frequency, so the format supplies it,
        // along with a closing 0: 0x1170 prints as 111.700.
        s.data(left(1)).format("%s/1%d%d.%d%d0", vor1Ident, digit(nav1, 3), digit(nav1, 2),
                               digit(nav1, 1), digit(nav1, 0));
        s.data(left(2)).format("%.0f", gauge::readVarNumber(gauge::kVor1Course));
    }
    s.label(right(1)).text("VOR2");
    s.data(right(1)).format("1%d%d.%d%d0/%s", digit(nav2, 3), digit(nav2, 2), digit(nav2, 1),
                            digit(nav2, 0), vor2Ident);
    s.label(right(2)).text("CRS");
    s.data(right(2)).format("%.0f", gauge::readVarNumber(gauge::kVor2Course));

    s.label(left(3)).text("ILS");
    s.label(left(4)).text("CRS");
    drawIls(s, left(3), left(4));

    // The ADF 1 frequency is spread over two variables. The main one holds hundreds, tens and
    // units; the extended one holds thousands in nibble 2 and tenths in nibble 0. Main 0x0234 with
    // extended 0x0105 prints as 1234.5.
    const auto adfMain = static_cast<uint32_t>(gauge::readVarInteger(gauge::kAdf1Frequency));
    const auto adfExtended =
        static_cast<uint32_t>(gauge::readVarInteger(gauge::kAdf1ExtendedFrequency));
    s.label(left(5)).text("ADF1");
    s.data(left(5)).format("%s/%d%d%d%d.%d", adf1Ident, digit(adfExtended, 2), digit(adfMain, 2),
                           digit(adfMain, 1), digit(adfMain, 0), digit(adfExtended, 0));
    s.label(right(5)).text("ADF2");
    // ADF 2 is read as a plain number in kHz, so it needs no digit handling.
    s.data(right(5)).format("%.1f/%s", gauge::aircraftVar("ADF ACTIVE FREQUENCY", "khz", 2),
                            adf2Ident);
    // Done after drawIls() so that the ILS rows get the same colour as the rest.
    for (int index : {left(1), left(2), right(1), right(2), left(3), left(4), left(5), right(5)}) {
        s.data(index).colour(kCyan);
    }

    s.label(right(6)).text("AUTOTUNE");
    s.data(right(6)).text(autotuneOn ? "ON" : "OFF").colour(kGreen);
}

void AirbusFMC::radioNavPageKey(int key) {
    // The handlers work on a copy of the same size, so the entry stays intact when the scratchpad
    // is cleared.
    char entry[sizeof scratchpad];
    textutil::copyText(entry, scratchpad);
    switch (key) {
        case fmc::k1L:
        case fmc::k1R:
            tuneVor(key == fmc::k1L ? 1 : 2, entry);
            return;
        case fmc::k2L:
        case fmc::k2R:
            setVorCourse(key == fmc::k2L ? gauge::kVor1Set : gauge::kVor2Set, entry);
            return;
        case fmc::k3L:
            enterIlsFrequency(entry);
            return;
        case fmc::k4L:
            enterIlsCourse(entry);
            return;
        case fmc::k5L:
        case fmc::k5R:
            tuneAdf(key == fmc::k5L ? 1 : 2, entry);
            return;
        case fmc::k6R:
            toggleAutotune();
            return;
        default:
            return;
    }
}

void AirbusFMC::tuneVor(int receiver, const char* entry) {
    double mhz = 0.0;
    // A number outside the VOR band is treated as an identifier as well, not refused: 110.5 tunes
    // the receiver, while 350 starts a search.
    if (!fmc::readDecimal(entry, mhz) || !navFrequency(mhz)) {
        // Not a VOR frequency: the entry names the station.
        searchIdent(entry, "V", receiver == 1 ? kVor1Search : kVor2Search);
        return;
    }
    gauge::triggerKeyEvent(receiver == 1 ? gauge::kNav1RadioSet : gauge::kNav2RadioSet,
                           nav::bcd16FromMhz(mhz));
    // The simulator names the station it now receives.
    textutil::copyText(receiver == 1 ? vor1Ident : vor2Ident, sizeof vor1Ident, "---");
    clearScratchpad();
}

void AirbusFMC::setVorCourse(uint32_t event, const char* entry) {
    int32_t course = 0;
    // Negative courses are refused before the cast to unsigned could wrap them. The refused entry
    // stays in the scratchpad for correction, and larger values are left to courseWithin360().
    if (!fmc::readInteger(entry, course) || course < 0) {
        setMessage(kOutOfRange);
        return;
    }
    gauge::triggerKeyEvent(event, static_cast<uint32_t>(nav::courseWithin360(course)));
    clearScratchpad();
}

void AirbusFMC::tuneAdf(int receiver, const char* entry) {
    double khz = 0.0;
    // Written as a negation so that NaN also goes to the search, together with zero and text.
    if (!fmc::readDecimal(entry, khz) || !(khz > 0.0)) {
        searchIdent(entry, "N", receiver == 1 ? kAdf1Search : kAdf2Search);
        return;
    }
    // Only the upper limit can still fail here: 12000 is a number, so it is refused with a message
    // instead of being searched as an identifier.
    if (!adfFrequency(khz)) {
        setMessage(kOutOfRange);
        return;
    }
    // The old ident no longer matches the new frequency, so it is replaced by dashes. Each
    // receiver has its own tuning call, and the two are not interchangeable.
    if (receiver == 1) {
        textutil::copyText(adf1Ident, "---");
        nav::setAdfFrequency(khz);
    } else {
        textutil::copyText(adf2Ident, "---");
        nav::setFrequencyBcd32(khz);
    }
    clearScratchpad();
}

}  // namespace airbus
