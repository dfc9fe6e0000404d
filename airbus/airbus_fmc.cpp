/*
 * Routes every key press and drawing through one table indexed by page number, which pairs a page
 * with its render method, its line key handler and, where it scrolls, its list. Function keys
 * mostly just change currentPage; the next renderPage() clears the screen, calls that page's
 * method and then records what was drawn. The scroll keys and the U and D indicators ask the same
 * list builder, so they agree on the limits. The flight plan and direct-to pages share fplnTop,
 * while planTop holds the waypoint just passed.
 */
#include "airbus/airbus_fmc.h"

#include "nav/convert.h"
#include "textutil/bounded.h"

namespace airbus {

namespace {
constexpr const char* kSelectSystem = "SELECT DESIRED SYSTEM";

// Counts arrive signed; a plain cast would turn -1 into 4294967295 entries, so anything below zero
// becomes an empty list.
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
    textutil::copyText(entrySeparator, "/");
    textutil::copyText(turnPointName, "T/P");
    clearDataLines();
    clearLabelLines();
    fplnTop = 0;
    planTop = 0;
    // The two pages differ on purpose: the first drawing of the menu counts as a page change and
    // recomputes the colours.
    previousPage = kInitPage;
    currentPage = kMenuPage;
    recomputeDisplayColours();
}

bool AirbusFMC::highlightFirstLine() {
    return false;
}

void AirbusFMC::clearLabelLines() {
    clearLines(labelLines, kWhite);
}

// Both tops index the old plan and could lie past the end of a shorter new one, so they go back to
// its first entry.
void AirbusFMC::createFlightPlan() {
    FMC::createFlightPlan();
    fplnTop = 0;
    planTop = 0;
}

// listTop is shared by the waypoint, runways and coms lists. Left at 7 by a long list, it would
// start a list of three runways beyond its end.
void AirbusFMC::openWaypointPage(int32_t index) {
    FMC::openWaypointPage(index);
    listTop = 0;
}

// Built once, on the first call, and shared by all instances, since it holds member pointers and
// no object state. A new page needs its enum value before kPageCount and a row here; without a
// list entry, scroll() gives it an empty list.
const AirbusFMC::PageTable& AirbusFMC::pages() {
    static const PageTable table = [] {
        PageTable t;
        t[kDataIndexPage] = {&AirbusFMC::renderDataIndex, &AirbusFMC::dataIndexKey};
        t[kFlightPlanPage] = {&AirbusFMC::renderFlightPlan, &AirbusFMC::flightPlanPageKey,
                              &AirbusFMC::flightPlanList};
        t[kWaypointPage] = {&AirbusFMC::renderWaypointPage, &AirbusFMC::waypointPageKey,
                            &AirbusFMC::waypointList};
        t[kNavaidPage] = {&AirbusFMC::renderNavaid, &FMC::returnKey};
        t[kAirportPage] = {&AirbusFMC::renderAirport, &AirbusFMC::airportPageKey};
        t[kRunwaysPage] = {&AirbusFMC::renderRunways, &FMC::returnKey, &AirbusFMC::runwaysList};
        t[kComsPage] = {&AirbusFMC::renderComs, &FMC::returnKey, &AirbusFMC::comsList};
        t[kMenuPage] = {&AirbusFMC::renderMenu, &AirbusFMC::menuPageKey};
        t[kInitPage] = {&AirbusFMC::renderInit, &AirbusFMC::initPageKey};
        t[kDirectToPage] = {&AirbusFMC::renderDirectTo, &AirbusFMC::directToPageKey};
        t[kRadioNavPage] = {&AirbusFMC::renderRadioNav, &AirbusFMC::radioNavPageKey};
        t[kMultiplesPage] = {&AirbusFMC::renderMultiples, &AirbusFMC::multiplesPageKey,
                             &AirbusFMC::multiplesList};
        return t;
    }();
    return table;
}

void AirbusFMC::renderPage() {
    // Page 7 and unknown pages are a blank screen, title included.
    clearScreen();
    // The menu puts its prompt in the message field, so leaving the menu empties it. This comes
    // before the render call so that a message set by the new page survives.
    if (previousPage == kMenuPage && currentPage != kMenuPage) {
        message[0] = '\0';
    }
    const auto* page = pages().find(currentPage);
    if (page != nullptr && page->render != nullptr) {
        (this->*page->render)();
    }
    if (currentPage != previousPage) {
        recomputeDisplayColours();
    }
    // Sampled after the render call, because drawing the flight plan can itself move planTop and
    // fplnTop. previousPage is updated last, since the tests above still need the old value.
    drawnMoreBelow = moreBelow();
    drawnMoreAbove = moreAbove();
    previousPage = currentPage;
}

void AirbusFMC::lineSelect(int key) {
    pages().press(*this, currentPage, key);
}

void AirbusFMC::menuPageKey(int key) {
    if (key == fmc::k1L) {
        showPage(kInitPage);
    }
}

void AirbusFMC::functionKey(fmc::FunctionKey key) {
    using fmc::FunctionKey;
    switch (key) {
        case FunctionKey::Init:
            showPage(kInitPage);
            break;
        case FunctionKey::Direct:
            directKey();
            break;
        case FunctionKey::FlightPlan:
            showPage(kFlightPlanPage);
            break;
        case FunctionKey::RadioNav:
            showPage(kRadioNavPage);
            break;
        case FunctionKey::Data:
            showPage(kDataIndexPage);
            break;
        case FunctionKey::Menu:
            showPage(kMenuPage);
            break;
        case FunctionKey::Airport:
            airportKey();
            break;
        case FunctionKey::Up:
            upKey();
            break;
        case FunctionKey::Down:
            downKey();
            break;
        default:  // the other look's keys
            break;
    }
}

int32_t AirbusFMC::pageFor(fmc::PageRole role) const {
    switch (role) {
        case fmc::PageRole::FlightPlan:
            return kFlightPlanPage;
        case fmc::PageRole::WaypointInfo:
            return kWaypointPage;
        case fmc::PageRole::Candidates:
            return kMultiplesPage;
        case fmc::PageRole::RadioNav:
            return kRadioNavPage;
        case fmc::PageRole::Departures:
        case fmc::PageRole::Arrivals:
            // This look has no runway list pages of its own: the airport page shows the airport.
            return kAirportPage;
    }
    return kBlankPage;
}

// One press does one thing: it dismisses a message, else removes one character, and only when
// there was neither does it toggle delete mode.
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
    // Truncated toward zero; NaN and negative values count as 0, and the index stays within
    // what planTop holds.
    return nav::truncateToCount(gpsBridge->getNumber("FlightPlanActiveWaypoint"));
}

uint32_t AirbusFMC::planEntries() const {
    // Only the entries the last sync wrote are read.
    if (!planActive || planWaypoints == nullptr) {
        return 0;
    }
    // Limited to the array's size: a planCount of 120 with a capacity of 100 gives 100.
    return planCount < planCapacity ? planCount : planCapacity;
}

void AirbusFMC::directKey() {
    showPage(kDirectToPage);
    if (planActive) {
        // With waypoint 4 active the top becomes 3, and as the DIR page fills row 2 from top + 1,
        // the active waypoint appears there.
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
    // Alternates between the waypoint just passed and the end of the plan. With 10 entries the end
    // is 10 - 6 = 4: rows 1 to 5 show entries 4 to 8 and row 6 the destination, entry 9. If the
    // active waypoint is already beyond that, it becomes the top instead. The direction flips even
    // when the active index is 0 and the list stays put.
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

// The last entry is always on row 6 as DEST, so the flight plan list stops one entry earlier
// than the others: it moves while top + rows < length, the others while top + rows - 1 < length.
fmc::ScrollList AirbusFMC::flightPlanList() {
    if (!planActive) {
        return {};
    }
    // planTop stands where the other lists pass 0, so this list begins at the waypoint just
    // passed, not at the plan's first entry.
    return {fmc::ListTop(fplnTop), planCount, nonNegative(planTop), fmc::kRows};
}

fmc::ScrollList AirbusFMC::waypointList() {
    // Only the first and last entries have runways to scroll. The first is tested before the last,
    // so a plan of one entry counts as a departure.
    if (waypointPageIndex == 0) {
        return {fmc::ListTop(listTop), nonNegative(departureAirport.runwayCount), 0,
                fmc::kListRows};
    }
    // Without the planCount > 0 test, an empty plan would wrap planCount - 1 to 4294967295, which
    // an index of -1 cast to unsigned would match.
    if (planCount > 0 && static_cast<uint32_t>(waypointPageIndex) == planCount - 1) {
        return {fmc::ListTop(listTop), nonNegative(arrivalAirport.runwayCount), 0, fmc::kListRows};
    }
    return {};
}

fmc::ScrollList AirbusFMC::runwaysList() {
    return {fmc::ListTop(listTop), nonNegative(workingAirport.runwayCount), 0, fmc::kListRows};
}

fmc::ScrollList AirbusFMC::comsList() {
    return {fmc::ListTop(listTop), nonNegative(workingAirport.frequencyCount), 0, fmc::kListRows};
}

fmc::ScrollList AirbusFMC::multiplesList() {
    return {fmc::ListTop(multiplesTop), nonNegative(candidateCount), 0, fmc::kListRows};
}

fmc::ScrollList AirbusFMC::scroll() {
    const auto* page = pages().find(currentPage);
    return page != nullptr && page->list != nullptr ? (this->*page->list)() : fmc::ScrollList{};
}

bool AirbusFMC::moreBelow() {
    return scroll().moreBelow();
}

bool AirbusFMC::moreAbove() {
    return scroll().moreAbove();
}

// The list is a local copy, but its top refers to the member it was built from, so set() moves
// fplnTop, listTop or multiplesTop itself. The test before it keeps the top within the list.
void AirbusFMC::upKey() {
    fmc::ScrollList list = scroll();
    if (list.moreBelow()) {
        list.top.set(list.top.get() + 1);
    }
}

void AirbusFMC::downKey() {
    fmc::ScrollList list = scroll();
    if (list.moreAbove()) {
        list.top.set(list.top.get() - 1);
    }
}

void AirbusFMC::renderMenu() {
    fmc::Screen s = screen();
    s.title("MENU");
    s.data(fmc::left(1)).text("<FMC").colour(kGreen);
    s.data(fmc::left(2)).text("<ACARS").colour(kWhite);
    s.data(fmc::left(3)).text("<AIDS").colour(kWhite);
    // Only fills an empty message field, so a message already waiting is not overwritten by the
    // prompt.
    if (message[0] == '\0') {
        setMessage(kSelectSystem);
    }
}

}  // namespace airbus
