// Data pages shared by both looks, their page-opening callbacks and the radio callbacks.
#include <cstdio>
#include <cstring>

#include "fmc/fmc.h"
#include "gauge/log.h"
#include "gauge/simulator.h"
#include "nav/convert.h"
#include "nav/format.h"
#include "nav/geo.h"
#include "textutil/bounded.h"

namespace fmc {

// Leaves the four ident fields to be filled one by one: a field holding a real identifier is
// skipped, so the tuning callbacks' values are not overwritten here.
void FMC::refreshRadioIdents() {
    // Null or empty text leaves the field as it is, so it still shows "---" and the next call asks
    // again.
    auto take = [](char* field, size_t size, const char* text) {
        if (text != nullptr && text[0] != '\0') {
            textutil::copyText(field, size, text);
        }
    };
    // A field is read again only while it shows "---".
    if (std::strcmp(vor1Ident, "---") == 0) {
        take(vor1Ident, sizeof vor1Ident, gauge::readVarText(gauge::kVor1Ident));
    }
    if (std::strcmp(vor2Ident, "---") == 0) {
        take(vor2Ident, sizeof vor2Ident, gauge::readVarText(gauge::kVor2Ident));
    }
    if (std::strcmp(adf1Ident, "---") == 0) {
        take(adf1Ident, sizeof adf1Ident, gauge::calculatorText("(A:ADF IDENT:1, string)"));
    }
    if (std::strcmp(adf2Ident, "---") == 0) {
        take(adf2Ident, sizeof adf2Ident, gauge::calculatorText("(A:ADF IDENT:2, string)"));
    }
}

void FMC::renderDataIndex() {
    Screen s = screen();
    s.title("DATA");
    s.data(left(1)).text("<AIRPORT");
    s.data(left(2)).text("<VOR");
    s.data(left(3)).text("<NDB");
    s.label(right(4)).text("VERSION");
    s.data(right(4)).text("1.0.0");
    s.data(left(6)).text("<EXPORT FPLN");
}

// Shared way back to the data index; other keys are ignored.
void FMC::returnKey(int key) {
    if (key == k6L) {
        showPage(kDataIndexPage);
    }
}

void FMC::dataIndexKey(int key) {
    // Handled before the empty check, because an export needs no typed identifier.
    if (key == k6L) {
        exportAndReport();
        return;
    }
    if (textutil::isEmpty(scratchpad)) {
        setMessage("ENTER IDENT");
        return;
    }
    // Works on a copy, so that nothing which empties the scratchpad on the way can change the
    // identifier being looked up.
    char entry[sizeof scratchpad];
    textutil::copyText(entry, scratchpad);
    switch (key) {
        case k1L:
            // No match or several end silently; one of another identifier is reported.
            switch (checkAirportIdent(entry)) {
                case AirportMatch::Found:
                    requestAirportForPage(entry, &FMC::airportPageCallback);
                    break;
                case AirportMatch::OtherIdent:
                    setMessage("NOT FOUND");
                    break;
                case AirportMatch::NoSingleMatch:
                    break;
            }
            return;
        case k2L:
            searchIdent(entry, "V", kVorDataSearch);
            return;
        case k3L:
            searchIdent(entry, "N", kNdbDataSearch);
            return;
        default:
            return;
    }
}

// The typed text is dropped only when the export succeeds, and before the message is set.
void FMC::exportAndReport() {
    if (exportFlightPlan()) {
        clearScratchpad();
        setMessage("FPLN EXPORTED");
    } else {
        setMessage("EXPORT FAILED");
    }
}

// Runs an airport search and reads its outcome at once. Only a single match is selected, as match
// 0, and its identifier must equal the entry in full: a lone match "KSEA" for the entry "KSE"
// gives OtherIdent. Without a bridge the answer is NoSingleMatch, which dataIndexKey passes over
// silently.
AirportMatch FMC::checkAirportIdent(const char* entry) {
    if (gpsBridge == nullptr) {
        return AirportMatch::NoSingleMatch;
    }
    startIcaoSearch(entry, "A");
    int32_t n = nav::truncateToInt(gpsBridge->getNumber("IcaoSearchMatchedIcaosNumber"));
    if (n != 1) {
        return AirportMatch::NoSingleMatch;
    }
    gpsBridge->setNumber("IcaoSearchMatchedIcao", 0.0);
    char found[nav::kIcaoKeySize];
    nav::keyIdent(found, gpsBridge->getString("IcaoSearchCurrentIcao"));
    return std::strcmp(found, entry) == 0 ? AirportMatch::Found : AirportMatch::OtherIdent;
}

// Only starts the request. dispatchActivity polls for the answer while activity is kAirportForPage
// and then runs the callback given here, so the current page stays up until the record arrives.
void FMC::requestAirportForPage(const char* entry, AirportCallback opened) {
    if (gpsBridge == nullptr) {
        return;
    }
    textutil::copyText(workingAirport.ident, entry);
    // The ident is already the new one while the rest of the record is still the old, so it is
    // marked invalid until the callback replaces it whole.
    workingAirport.valid = 0;
    gpsBridge->requestAirport(entry);
    activity = kAirportForPage;
    facilityCallback = FacilityCallback::forAirport(opened);
}

// Reached through dispatchActivity, both for a data search and for a VOR opened from the flight
// plan. It has to set activity to kIdle itself: the dispatcher does not, and would run the
// callback again at the next update.
void FMC::navaidPageCallback(const nav::NavaidInfo& record) {
    navaidDetails = record;
    // The key keeps only its identifier part from character 7 on: cut it at its first space.
    nav::cutAtSpace(navaidDetails.icao + strnlen(navaidDetails.icao, nav::kIcaoIdentOffset));
    showPage(kNavaidPage);
    activity = kIdle;
    clearScratchpad();
}

void FMC::renderNavaid() {
    Screen s = screen();
    char ident[sizeof navaidDetails.icao];
    nav::keyIdent(ident, navaidDetails.icao);
    // The first letter of the key tells the kind: V is a VOR, and anything else is titled NDB.
    s.titleFormat("%s %s", ident, navaidDetails.icao[0] == 'V' ? "VOR" : "NDB");
    s.label(left(1)).text("FREQ");
    s.data(left(1)).format("%.3f", navaidDetails.frequency);
    s.label(left(4)).text("LAT");
    s.data(left(4)).text(nav::latitudePageText(navaidDetails.latitude));
    s.label(right(4)).text("LON");
    s.data(right(4)).text(nav::longitudePageText(navaidDetails.longitude));
    s.data(left(6)).text("<RETURN");
}

namespace {
// Common end of the three airport callbacks, which differ only in the page they open. The record
// is copied before the page is shown, since the airport pages draw from workingAirport. Setting
// kIdle here is what ends the kAirportForPage state.
void openAirportPage(FMC& fmc, const nav::AirportInfo& record, int32_t page) {
    fmc.workingAirport = record;
    fmc.showPage(page);
    fmc.activity = kIdle;
    fmc.clearScratchpad();
}
}  // namespace

void FMC::airportPageCallback(const nav::AirportInfo& record) {
    openAirportPage(*this, record, kAirportPage);
}

void FMC::departuresPageCallback(const nav::AirportInfo& record) {
    openAirportPage(*this, record, pageFor(PageRole::Departures));
}

void FMC::arrivalsPageCallback(const nav::AirportInfo& record) {
    openAirportPage(*this, record, pageFor(PageRole::Arrivals));
}

void FMC::renderAirport() {
    Screen s = screen();
    s.titleFormat("%s AIRPORT", workingAirport.ident);
    s.label(left(4)).text("LAT");
    s.data(left(4)).text(nav::latitudePageText(workingAirport.latitude));
    s.label(right(4)).text("LON");
    s.data(right(4)).text(nav::longitudePageText(workingAirport.longitude));
    s.data(left(5)).text("<RWYS");
    s.data(right(5)).text("COMS>");
    s.data(left(6)).text("<RETURN");
}

void FMC::airportPageKey(int key) {
    switch (key) {
        case k5L:
            showPage(kRunwaysPage);
            // The runway and frequency lists share listTop, so it goes back to the first entry
            // when either is opened.
            listTop = 0;
            break;
        case k6L:
            showPage(kDataIndexPage);
            break;
        case k5R:
            showPage(kComsPage);
            listTop = 0;
            break;
        default:
            break;
    }
}

namespace {
// Entries of a list of count (at most cap) that rows 1-5 show from top: [first, end).
struct Span {
    int32_t first;
    int32_t end;
};
// A negative top counts as 0, and the end stops at the list or the cap. With 12 entries, top 5
// gives [5, 10) and top 10 gives [10, 12). A top past the end gives an end below first, so
// callers' loops draw nothing.
Span listSpan(int32_t top, int32_t count, int32_t cap) {
    int32_t first = top < 0 ? 0 : top;
    int32_t n = count < cap ? count : cap;
    int32_t end = first < n - kListRows ? first + kListRows : n;
    return {first, end};
}
}  // namespace

// Draws the visible part of the runway list and returns the number of rows used. The prefix goes
// in front of each runway name, which lets other pages add their own mark.
int FMC::drawRunwayRows(Screen& s, const nav::AirportInfo& airport, const char* prefix) {
    Span span = listSpan(listTop, airport.runwayCount, nav::kMaxRunways);
    for (int32_t j = span.first; j < span.end; ++j) {
        const nav::RunwayInfo& runway = airport.runways[j];
        int row = static_cast<int>(j - span.first + 1);
        s.data(left(row)).format("%sRW%s", prefix, runway.designation);
        // "  %.0fm (%.0fft)" and "%s %.3f", redrawn at every tick.
        char metres[32];
        char feet[32];
        s.label(left(row + 1))
            .format("  %sm (%sft)", fixedText(metres, runway.length, 0),
                    fixedText(feet, runway.length * nav::kFeetPerMetre, 0));
        if (runway.aidName[0] != '\0') {
            char frequency[32];
            s.data(right(row))
                .format("%s %s", runway.aidName, fixedText(frequency, runway.aidFrequency, 3));
        }
    }
    // With top 7 and 4 runways the difference would be -3, so an empty span is returned as 0.
    return span.end > span.first ? static_cast<int>(span.end - span.first) : 0;
}

void FMC::renderRunways() {
    Screen s = screen();
    s.titleFormat("%s RUNWAYS", workingAirport.ident);
    drawRunwayRows(s, workingAirport, "");
    s.data(left(6)).text("<RETURN");
}

void FMC::renderComs() {
    Screen s = screen();
    s.titleFormat("%s COMS", workingAirport.ident);
    // Same window as the runway list, but capped by the size of the frequency array.
    Span span = listSpan(listTop, workingAirport.frequencyCount, nav::kMaxFrequencies);
    for (int32_t j = span.first; j < span.end; ++j) {
        const nav::FrequencyInfo& frequency = workingAirport.frequencies[j];
        int row = static_cast<int>(j - span.first + 1);
        s.data(left(row)).text(frequency.name);
        s.data(right(row)).format("%.3f", frequency.value);
    }
    s.data(left(6)).text("<RETURN");
}

void FMC::vorRadioCallback(const nav::NavaidInfo& record) {
    // Read before activity is reset below: it is the only sign of which radio the request was for.
    // Whatever is not kVor1Tuning goes to the second radio.
    bool first = activity == kVor1Tuning;
    if (first) {
        nav::keyIdent(vor1Ident, record.icao);
    } else {
        nav::keyIdent(vor2Ident, record.icao);
    }
    // The simulator's radio event takes the frequency as BCD, not as a number in MHz.
    gauge::triggerKeyEvent(first ? gauge::kNav1RadioSet : gauge::kNav2RadioSet,
                           nav::bcd16FromMhz(record.frequency));
    showPage(PageRole::RadioNav);
    activity = kIdle;
}

void FMC::adfRadioCallback(const nav::NavaidInfo& record) {
    // As with the VOR radios, activity picks the ident field and the radio. The two ADF branches
    // set their frequency through different functions, so a change to one does not reach the
    // other.
    if (activity == kAdf1Tuning) {
        nav::keyIdent(adf1Ident, record.icao);
        nav::setAdfFrequency(record.frequency);
    } else {
        nav::keyIdent(adf2Ident, record.icao);
        nav::setFrequencyBcd32(record.frequency);
    }
    activity = kIdle;
    showPage(PageRole::RadioNav);
}

}  // namespace fmc
