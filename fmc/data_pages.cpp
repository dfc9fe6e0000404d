// Data pages shared by both looks, their page-opening callbacks and the radio callbacks.
#include <cstdio>
#include <cstring>

#include "fmc/fmc.h"
#include "fmc/text.h"
#include "gauge/log.h"
#include "gauge/simulator.h"
#include "nav/convert.h"
#include "nav/format.h"
#include "nav/geo.h"

namespace fmc {

namespace {

constexpr int kRightHalf = 6;  // screen index of the right half of row 1

// Screen index of the left or right half of row 1-6.
int left(int row) {
    return row - 1;
}
int right(int row) {
    return row - 1 + kRightHalf;
}

}  // namespace

void FMC::refreshRadioIdents() {
    auto take = [](char* field, size_t size, const char* text) {
        if (text != nullptr && text[0] != '\0') {
            copyText(field, size, text);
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
    copyText(title, "DATA");
    copyText(dataLines[left(1)].text, "<AIRPORT");
    copyText(dataLines[left(2)].text, "<VOR");
    copyText(dataLines[left(3)].text, "<NDB");
    copyText(labelLines[right(4)].text, "VERSION");
    copyText(dataLines[right(4)].text, "1.0.0");
    copyText(dataLines[left(6)].text, "<EXPORT FPLN");
}

void FMC::dataIndexKey(int key) {
    if (key == left(6)) {
        if (exportFlightPlan()) {
            clearScratchpad();
            setMessage("FPLN EXPORTED");
        } else {
            setMessage("EXPORT FAILED");
        }
        return;
    }
    if (isEmpty(scratchpad)) {
        setMessage("ENTER IDENT");
        return;
    }
    char entry[sizeof scratchpad];
    copyText(entry, scratchpad);
    switch (key) {
        case 0: {
            if (gpsBridge == nullptr) {
                return;
            }
            startIcaoSearch(entry, "A");
            int32_t n = nav::truncateToInt(gpsBridge->getNumber("IcaoSearchMatchedIcaosNumber"));
            if (n != 1) {
                return;
            }
            gpsBridge->setNumber("IcaoSearchMatchedIcao", 0.0);
            char found[nav::kIcaoKeySize];
            nav::keyIdent(found, gpsBridge->getString("IcaoSearchCurrentIcao"));
            if (std::strcmp(found, entry) != 0) {
                setMessage("NOT FOUND");
                return;
            }
            copyText(workingAirport.ident, entry);
            workingAirport.valid = 0;
            gpsBridge->requestAirport(entry);
            activity = kAirportForPage;
            facilityCallback = &FMC::airportPageCallback;
            return;
        }
        case 1:
            searchIdent(entry, "V", 9);
            return;
        case 2:
            searchIdent(entry, "N", 10);
            return;
        default:
            return;
    }
}

void FMC::navaidPageCallback(const void* record) {
    navaidDetails = *static_cast<const nav::NavaidInfo*>(record);
    char* ident = navaidDetails.icao + 7;
    if (strnlen(navaidDetails.icao, 7) < 7) {
        ident = navaidDetails.icao + strnlen(navaidDetails.icao, 7);
    }
    nav::cutAtSpace(ident);
    currentPage = kNavaidPage;
    nav::formatText(title, sizeof title, "%s %s", ident,
                    navaidDetails.icao[0] == 'V' ? "VOR" : "NDB");
    activity = kIdle;
    clearScratchpad();
}

void FMC::renderNavaid() {
    copyText(labelLines[left(1)].text, "FREQ");
    nav::formatText(dataLines[left(1)].text, sizeof dataLines[0].text, "%.3f",
                    navaidDetails.frequency);
    copyText(labelLines[left(4)].text, "LAT");
    copyText(dataLines[left(4)].text, nav::latitudePageText(navaidDetails.latitude));
    copyText(labelLines[right(4)].text, "LON");
    copyText(dataLines[right(4)].text, nav::longitudePageText(navaidDetails.longitude));
    copyText(dataLines[left(6)].text, "<RETURN");
}

void FMC::airportPageCallback(const void* record) {
    workingAirport = *static_cast<const nav::AirportInfo*>(record);
    currentPage = kAirportPage;
    activity = kIdle;
    clearScratchpad();
}

void FMC::departuresPageCallback(const void* record) {
    workingAirport = *static_cast<const nav::AirportInfo*>(record);
    currentPage = 19;
    activity = kIdle;
    clearScratchpad();
}

void FMC::arrivalsPageCallback(const void* record) {
    workingAirport = *static_cast<const nav::AirportInfo*>(record);
    currentPage = 20;
    activity = kIdle;
    clearScratchpad();
}

void FMC::renderAirport() {
    nav::formatText(title, sizeof title, "%s AIRPORT", workingAirport.ident);
    copyText(labelLines[left(4)].text, "LAT");
    copyText(dataLines[left(4)].text, nav::latitudePageText(workingAirport.latitude));
    copyText(labelLines[right(4)].text, "LON");
    copyText(dataLines[right(4)].text, nav::longitudePageText(workingAirport.longitude));
    copyText(dataLines[left(5)].text, "<RWYS");
    copyText(dataLines[right(5)].text, "COMS>");
    copyText(dataLines[left(6)].text, "<RETURN");
}

void FMC::airportPageKey(int key) {
    switch (key) {
        case 4:
            currentPage = kRunwaysPage;
            listTop = 0;
            break;
        case 5:
            currentPage = kDataIndexPage;
            break;
        case 10:
            currentPage = kComsPage;
            listTop = 0;
            break;
        default:
            break;
    }
}

void FMC::renderRunways() {
    nav::formatText(title, sizeof title, "%s RUNWAYS", workingAirport.ident);
    const int32_t rows = static_cast<int32_t>(lineCount / 2) - 1;
    int32_t count = workingAirport.runwayCount < nav::kMaxRunways ? workingAirport.runwayCount
                                                                  : nav::kMaxRunways;
    int32_t end = listTop + rows < count ? listTop + rows : count;
    for (int32_t j = listTop < 0 ? 0 : listTop; j < end; ++j) {
        const nav::RunwayInfo& runway = workingAirport.runways[j];
        int row = static_cast<int>(j - listTop + 1);
        nav::formatText(dataLines[left(row)].text, sizeof dataLines[0].text, "RW%s",
                        runway.designation);
        nav::formatText(labelLines[left(row + 1)].text, sizeof labelLines[0].text,
                        "  %.0fm (%.0fft)", runway.length, runway.length * nav::kFeetPerMetre);
        if (runway.aidName[0] != '\0') {
            nav::formatText(dataLines[right(row)].text, sizeof dataLines[0].text, "%s %.3f",
                            runway.aidName, runway.aidFrequency);
        }
    }
    copyText(dataLines[left(6)].text, "<RETURN");
}

void FMC::renderComs() {
    nav::formatText(title, sizeof title, "%s COMS", workingAirport.ident);
    const int32_t rows = static_cast<int32_t>(lineCount / 2) - 1;
    int32_t count = workingAirport.frequencyCount < nav::kMaxFrequencies
                        ? workingAirport.frequencyCount
                        : nav::kMaxFrequencies;
    int32_t end = listTop + rows < count ? listTop + rows : count;
    for (int32_t j = listTop < 0 ? 0 : listTop; j < end; ++j) {
        const nav::FrequencyInfo& frequency = workingAirport.frequencies[j];
        int row = static_cast<int>(j - listTop + 1);
        copyText(dataLines[left(row)].text, frequency.name);
        nav::formatText(dataLines[right(row)].text, sizeof dataLines[0].text, "%.3f",
                        frequency.value);
    }
    copyText(dataLines[left(6)].text, "<RETURN");
}

void FMC::vorRadioCallback(const void* record) {
    const nav::NavaidInfo& r = *static_cast<const nav::NavaidInfo*>(record);
    bool first = activity == kVor1Tuning;
    if (first) {
        nav::keyIdent(vor1Ident, r.icao);
    } else {
        nav::keyIdent(vor2Ident, r.icao);
    }
    gauge::triggerKeyEvent(first ? gauge::kNav1RadioSet : gauge::kNav2RadioSet,
                           nav::bcd16FromMhz(r.frequency));
    currentPage = 11;
    activity = kIdle;
}

void FMC::adfRadioCallback(const void* record) {
    const nav::NavaidInfo& r = *static_cast<const nav::NavaidInfo*>(record);
    if (activity == kAdf1Tuning) {
        nav::keyIdent(adf1Ident, r.icao);
        nav::setAdfFrequency(r.frequency);
    } else {
        nav::keyIdent(adf2Ident, r.icao);
        nav::setFrequencyBcd32(r.frequency);
    }
    activity = kIdle;
    currentPage = 11;
}

}  // namespace fmc
