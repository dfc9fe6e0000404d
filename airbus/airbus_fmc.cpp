#include "airbus/airbus_fmc.h"

#include <cstring>

#include "fmc/text.h"

namespace airbus {

namespace {
constexpr const char* kSelectSystem = "SELECT DESIRED SYSTEM";

uint32_t nonNegative(int32_t value) {
    return value > 0 ? static_cast<uint32_t>(value) : 0u;
}
}  // namespace

AirbusFMC::AirbusFMC() {
    if (!allocateLines()) {
        // The gauge deletes an object that is not valid(); the base destructor frees what exists.
        return;
    }
    for (fmc::ExtraColour& extra : extraColours) {
        extra.colour = kWhite;
    }
    fmc::copyText(entrySeparator, "/");
    fmc::copyText(turnPointName, "T/P");
    clearDataLines();
    clearLabelLines();
    fplnTop = 0;
    planTop = 0;
    previousPage = kInitPage;
    currentPage = kMenuPage;
    recomputeDisplayColours();
}

bool AirbusFMC::highlightFirstLine() {
    return false;
}

void AirbusFMC::clearLabelLines() {
    for (uint32_t i = 0; i < lineCount; ++i) {
        labelLines[i].text[0] = '\0';
        labelLines[i].colour = kWhite;
    }
}

void AirbusFMC::createFlightPlan() {
    FMC::createFlightPlan();
    fplnTop = 0;
    planTop = 0;
}

void AirbusFMC::openWaypointPage(int32_t index) {
    FMC::openWaypointPage(index);
    listTop = 0;
}

void AirbusFMC::renderPage() {
    clearScreen();
    if (previousPage == kMenuPage && currentPage != kMenuPage) {
        message[0] = '\0';
    }
    switch (currentPage) {
        case kDataIndexPage:
            renderDataIndex();
            break;
        case kFlightPlanPage:
            renderFlightPlan();
            break;
        case kWaypointPage:
            renderWaypointPage();
            break;
        case kNavaidPage:
            renderNavaid();
            break;
        case kAirportPage:
            renderAirport();
            break;
        case kRunwaysPage:
            renderRunways();
            break;
        case kComsPage:
            renderComs();
            break;
        case kMenuPage:
            renderMenu();
            break;
        case kInitPage:
            renderInit();
            break;
        case kDirectToPage:
            renderDirectTo();
            break;
        case kRadioNavPage:
            renderRadioNav();
            break;
        case kMultiplesPage:
            renderMultiples();
            break;
        default:
            // Page 7 and unknown pages are a blank screen, title included.
            title[0] = '\0';
            break;
    }
    if (currentPage != previousPage) {
        recomputeDisplayColours();
    }
    previousPage = currentPage;
}

void AirbusFMC::lineSelect(int key) {
    if (key < 0 || key >= static_cast<int>(lineCount)) {
        return;
    }
    switch (currentPage) {
        case kDataIndexPage:
            dataIndexKey(key);
            break;
        case kFlightPlanPage:
            flightPlanPageKey(key);
            break;
        case kWaypointPage:
            waypointPageKey(key);
            break;
        case kNavaidPage:
        case kRunwaysPage:
        case kComsPage:
            if (key == 5) {
                currentPage = kDataIndexPage;
            }
            break;
        case kAirportPage:
            airportPageKey(key);
            break;
        case kMenuPage:
            if (key == 0) {
                currentPage = kInitPage;
            }
            break;
        case kInitPage:
            initPageKey(key);
            break;
        case kDirectToPage:
            directToPageKey(key);
            break;
        case kRadioNavPage:
            radioNavPageKey(key);
            break;
        case kMultiplesPage:
            multiplesPageKey(key);
            break;
        default:
            break;
    }
}

void AirbusFMC::clearKey() {
    if (dismissMessage() || removeLastCharacter()) {
        return;
    }
    deleteMode = !deleteMode;
}

uint32_t AirbusFMC::activeWaypoint() const {
    if (gpsBridge == nullptr) {
        return 0;
    }
    double active = gpsBridge->getNumber("FlightPlanActiveWaypoint");
    // Truncated toward zero; anything outside the index range counts as 0.
    if (!(active >= 1.0) || active >= 4294967296.0) {
        return 0;
    }
    return static_cast<uint32_t>(active);
}

void AirbusFMC::directKey() {
    currentPage = kDirectToPage;
    if (planActive) {
        uint32_t active = activeWaypoint();
        // The waypoint just passed; a module that reports 0 leaves the list at the start.
        uint32_t top = active > 0 ? active - 1 : 0;
        fplnTop = top;
        planTop = static_cast<int32_t>(top);
    }
}

void AirbusFMC::airportKey() {
    if (currentPage != kFlightPlanPage) {
        return;
    }
    uint32_t active = activeWaypoint();
    if (airportKeyToggle) {
        if (active != 0) {
            fplnTop = active - 1;
        }
    } else {
        uint32_t end = planCount >= 6 ? planCount - 6 : 0;
        fplnTop = active > end ? active : end;
    }
    airportKeyToggle = !airportKeyToggle;
}

AirbusFMC::Scroll AirbusFMC::scroll() const {
    const uint32_t rows = lineCount / 2;
    Scroll none{false, 0, 0, 0, 0};
    switch (currentPage) {
        case kFlightPlanPage:
            if (!planActive) {
                return none;
            }
            // The last entry is always on row 6 as DEST, so the list stops one entry earlier.
            return {true, fplnTop, planCount, nonNegative(planTop), rows};
        case kWaypointPage:
            if (waypointPageIndex == 0) {
                return {true, nonNegative(listTop), nonNegative(departureAirport.runwayCount), 0,
                        rows - 1};
            }
            if (planCount > 0 && static_cast<uint32_t>(waypointPageIndex) == planCount - 1) {
                return {true, nonNegative(listTop), nonNegative(arrivalAirport.runwayCount), 0,
                        rows - 1};
            }
            return none;
        case kRunwaysPage:
            return {true, nonNegative(listTop), nonNegative(workingAirport.runwayCount), 0,
                    rows - 1};
        case kComsPage:
            return {true, nonNegative(listTop), nonNegative(workingAirport.frequencyCount), 0,
                    rows - 1};
        case kMultiplesPage:
            return {true, nonNegative(multiplesTop), nonNegative(candidateCount), 0, rows - 1};
        default:
            return none;
    }
}

void AirbusFMC::setScrollTop(uint32_t top) {
    switch (currentPage) {
        case kFlightPlanPage:
            fplnTop = top;
            break;
        case kWaypointPage:
        case kRunwaysPage:
        case kComsPage:
            listTop = static_cast<int32_t>(top);
            break;
        case kMultiplesPage:
            multiplesTop = static_cast<int32_t>(top);
            break;
        default:
            break;
    }
}

bool AirbusFMC::moreBelow() const {
    Scroll s = scroll();
    return s.present && uint64_t{s.top} + s.span < s.length;
}

bool AirbusFMC::moreAbove() const {
    Scroll s = scroll();
    return s.present && s.top > s.bottom;
}

void AirbusFMC::upKey() {
    if (moreBelow()) {
        setScrollTop(scroll().top + 1);
    }
}

void AirbusFMC::downKey() {
    if (moreAbove()) {
        setScrollTop(scroll().top - 1);
    }
}

void AirbusFMC::renderMenu() {
    fmc::copyText(title, "MENU");
    fmc::copyText(dataLines[0].text, "<FMC");
    dataLines[0].colour = kGreen;
    fmc::copyText(dataLines[1].text, "<ACARS");
    dataLines[1].colour = kWhite;
    fmc::copyText(dataLines[2].text, "<AIDS");
    dataLines[2].colour = kWhite;
    if (message[0] == '\0') {
        setMessage(kSelectSystem);
    }
}

}  // namespace airbus
