/*
 * Turns key presses and flight plan state into the text lines of a paged display. A key moves the
 * current page, the sub-page or the scratchpad, and the next renderPage() clears the lines and
 * draws the page found in a table that lineSelect() uses too. Renderers write through screen()
 * into line buffers, and list pages set the sub-page count that the NEXT and PREV keys step
 * within. Drawing needs those buffers, so valid() must hold before anything is rendered. The list
 * functions at the top give the renderers and key handlers the same row arithmetic.
 */
#include "boeing/boeing_fmc.h"

#include <cstring>
#include <new>

#include "gauge/module_state.h"
#include "nav/convert.h"
#include "textutil/bounded.h"

namespace boeing {

// Seven entries give 7 / 5 + 1 = 2 sub-pages. Zero or a negative count gives 1, so the result is
// never 0 and the last index, count - 1, cannot wrap.
uint32_t listPageCount(int64_t entries) {
    return static_cast<uint32_t>((entries > 0 ? entries : 0) / fmc::kListRows + 1);
}

int64_t listFirst(uint32_t pageIndex) {
    // Widened before multiplying, since a large uint32_t index times the row count would wrap in
    // 32 bits. Sub-page index 2 starts at entry 10.
    return int64_t{pageIndex} * fmc::kListRows;
}

int64_t listEnd(int64_t top, int64_t limit) {
    // The end is exclusive: with 7 entries, top 0 ends at 5 and top 5 ends at 7. A top beyond the
    // limit gets an end below itself, so a loop from top to end runs no rows.
    return top + fmc::kListRows < limit ? top + fmc::kListRows : limit;
}

int32_t topField(int64_t top) {
    // A first index can exceed 32 signed bits, and a plain cast could turn it negative; it is held
    // at INT32_MAX instead.
    return top < INT32_MAX ? static_cast<int32_t>(top) : INT32_MAX;
}

BoeingFMC::BoeingFMC() {
    bool allocated = allocateLines();
    // The nothrow form gives null on failure, which valid() tests. clearScreen() writes
    // kCentreLineCount entries here, so lineCount / 2 must not be smaller than that.
    centreLines = new (std::nothrow) fmc::ScreenLine[lineCount / 2]();
    if (!allocated || centreLines == nullptr) {
        // The gauge deletes an object that is not valid(); the destructors free what exists.
        return;
    }
    for (fmc::ExtraColour& extra : extraColours) {
        extra.colour = kLightGreen;
    }
    // Writes through the line buffers, so it has to stay below the allocation check.
    clearScreen();
    textutil::copyText(entrySeparator, "/");
    textutil::copyText(turnPointName, "T-P");
    currentPage = kInitRefIndexPage;
    previousPage = kInitRefIndexPage;
    recomputeDisplayColours();
    legsSelection = 0;
}

BoeingFMC::~BoeingFMC() {
    delete[] centreLines;
    centreLines = nullptr;
}

void BoeingFMC::update() {
    FMC::update();
    // The comparison follows the base update, so a change that update makes to planActive is seen
    // in the same call. Only the step from active to inactive clears the airports; clearing
    // whenever no plan is active would wipe an origin typed in before a plan exists.
    if (planWasActive && !planActive) {
        // The plan was unloaded: the RTE page asks for origin and destination again.
        departureAirport.valid = 0;
        arrivalAirport.valid = 0;
    }
    planWasActive = planActive;
}

void BoeingFMC::setPlanPageCount(uint32_t count) {
    // A count of 0 becomes 1, which keeps pageCount - 1 from wrapping. With sub-page index 4 and a
    // plan shrunk to 2 sub-pages, the index becomes 1.
    pageCount = count > 0 ? count : 1;
    if (pageIndex >= pageCount) {
        pageIndex = pageCount - 1;
    }
}

bool BoeingFMC::highlightFirstLine() {
    return planActive && currentPage == kLegsPage && planCount > 2 && pageIndex == 0;
}

void BoeingFMC::clearDataLines() {
    clearLines(dataLines, kLightGreen);
}

void BoeingFMC::clearLabelLines() {
    clearLines(labelLines, kLightGreen);
}

void BoeingFMC::clearScreen() {
    FMC::clearScreen();
    for (uint32_t i = 0; i < fmc::kCentreLineCount; ++i) {
        centreLines[i].text[0] = '\0';
        centreLines[i].colour = fmc::kGreen;
    }
}

// Each call wraps the same title and line buffers, so a page can run a base renderer first and
// then add its own cells, as renderDataIndex() does.
fmc::Screen BoeingFMC::screen() {
    return fmc::Screen(title, sizeof title, dataLines, labelLines, centreLines);
}

const BoeingFMC::PageTable& BoeingFMC::pages() {
    // Built once, on first use. A page whose list is stepped with NEXT and PREV needs the final
    // true (subPages); without it renderPage() puts the page back on its first sub-page at every
    // drawing.
    static const PageTable table = [] {
        PageTable t;
        t[kDataIndexPage] = {&BoeingFMC::renderDataIndex, &BoeingFMC::dataIndexKey};
        t[kRoutePage] = {&BoeingFMC::renderRoute, &BoeingFMC::routePageKey, nullptr, true};
        t[kWaypointPage] = {&BoeingFMC::renderWaypointInfo};
        t[kNavaidPage] = {&BoeingFMC::renderNavaid, &FMC::returnKey};
        t[kAirportPage] = {&BoeingFMC::renderAirport, &BoeingFMC::airportPageKey};
        t[kRunwaysPage] = {&BoeingFMC::renderRunways, &FMC::returnKey, nullptr, true};
        t[kComsPage] = {&BoeingFMC::renderComs, &FMC::returnKey, nullptr, true};
        t[kProgressPage] = {&BoeingFMC::renderProgress, &BoeingFMC::indexOrRouteKey};
        t[kSelectWaypointPage] = {&BoeingFMC::renderSelectWaypoint,
                                  &BoeingFMC::selectWaypointPageKey, nullptr, true};
        t[kInitRefIndexPage] = {&BoeingFMC::renderInitRefIndex, &BoeingFMC::initRefIndexPageKey};
        t[kIdentPage] = {&BoeingFMC::renderIdent, &BoeingFMC::identPageKey};
        t[kPosInitPage] = {&BoeingFMC::renderPosInit, &BoeingFMC::indexOrRouteKey};
        t[kPerfInitPage] = {&BoeingFMC::renderPerfInit, &BoeingFMC::perfInitPageKey};
        t[kLegsPage] = {&BoeingFMC::renderLegs, &BoeingFMC::legsPageKey, nullptr, true};
        t[kDepArrIndexPage] = {&BoeingFMC::renderDepArrIndex, &BoeingFMC::depArrPageKey};
        t[kDeparturesPage] = {&BoeingFMC::renderRunwayList, &BoeingFMC::depArrPageKey, nullptr,
                              true};
        t[kArrivalsPage] = {&BoeingFMC::renderRunwayList, &BoeingFMC::depArrPageKey, nullptr, true};
        return t;
    }();
    return table;
}

void BoeingFMC::renderPage() {
    clearScreen();
    // previousPage is the page of the last drawing, so the list starts at its first sub-page when
    // it is opened but keeps its place while it is redrawn.
    if (currentPage == kSelectWaypointPage && previousPage != kSelectWaypointPage) {
        pageIndex = 0;
    }
    // Pages 8-11 and unknown pages are blank: this look does not use them.
    const auto* page = pages().find(currentPage);
    if (page == nullptr || !page->subPages) {
        // A single page shows 1/1, also when it was opened from a sub-page of another.
        pageIndex = 0;
        pageCount = 1;
    }
    if (page != nullptr && page->render != nullptr) {
        (this->*page->render)();
    }
    // Taken after the renderer has run, because renderers set pageCount and may move pageIndex;
    // taken earlier, these would describe the drawing before.
    firstLineMarked = highlightFirstLine();
    drawnPageIndex = pageIndex;
    drawnPageCount = pageCount;
    previousPage = currentPage;
}

void BoeingFMC::lineSelect(int key) {
    pages().press(*this, currentPage, key);
}

void BoeingFMC::renderWaypointInfo() {
    screen().title(waypointTitle);
}

void BoeingFMC::functionKey(fmc::FunctionKey key) {
    using fmc::FunctionKey;
    switch (key) {
        case FunctionKey::Delete:
            delKey();
            break;
        case FunctionKey::InitRef:
            initRefKey();
            break;
        case FunctionKey::Legs:
            legsKey();
            break;
        case FunctionKey::Route:
            rteKey();
            break;
        case FunctionKey::DepArr:
            depArrKey();
            break;
        case FunctionKey::Progress:
            progKey();
            break;
        case FunctionKey::Menu:
            menuKey();
            break;
        case FunctionKey::NextPage:
            nextPageKey();
            break;
        case FunctionKey::PrevPage:
            prevPageKey();
            break;
        default:  // the other look's keys
            break;
    }
}

// Lets code that knows only a page's role reach this look's page for it. A value outside the cases
// falls through to INIT/REF INDEX.
int32_t BoeingFMC::pageFor(fmc::PageRole role) const {
    switch (role) {
        case fmc::PageRole::FlightPlan:
            return kRoutePage;
        case fmc::PageRole::WaypointInfo:
            return kWaypointPage;
        case fmc::PageRole::Candidates:
            return kSelectWaypointPage;
        case fmc::PageRole::RadioNav:
            // No radio page in this look: the approach radio settings are on DATA.
            return kDataIndexPage;
        case fmc::PageRole::Departures:
            return kDeparturesPage;
        case fmc::PageRole::Arrivals:
            return kArrivalsPage;
    }
    return kInitRefIndexPage;
}

void BoeingFMC::clearKey() {
    // A press that dismisses a message is used up by it and leaves the typed text alone; the next
    // press removes a character.
    if (dismissMessage()) {
        return;
    }
    removeLastCharacter();
    // Once the text is edited it no longer stands for the LEGS row it was copied from.
    clearLegsSelection();
}

// One press does one thing, in this order: dismiss a message, empty the scratchpad, or switch
// delete mode. Delete mode is therefore reached only with an empty scratchpad, and a second press
// leaves it again.
void BoeingFMC::delKey() {
    if (dismissMessage()) {
        return;
    }
    if (scratchpad[0] != '\0') {
        scratchpad[0] = '\0';
        clearLegsSelection();
        return;
    }
    deleteMode = !deleteMode;
}

// Goes straight to POS INIT; INIT/REF INDEX is on the menu key.
void BoeingFMC::initRefKey() {
    showPage(kPosInitPage);
}

void BoeingFMC::menuKey() {
    showPage(kInitRefIndexPage);
}

void BoeingFMC::rteKey() {
    showPage(kRoutePage);
    // The list opens at its start, whatever sub-page the page before was on.
    pageIndex = 0;
}

void BoeingFMC::legsKey() {
    showPage(kLegsPage);
    pageIndex = 0;
}

void BoeingFMC::depArrKey() {
    showPage(kDepArrIndexPage);
    pageIndex = 0;
}

void BoeingFMC::progKey() {
    showPage(kProgressPage);
}

void BoeingFMC::nextPageKey() {
    // The test for 0 comes first because pageCount - 1 would wrap to a huge unsigned value. With 3
    // sub-pages the index runs 0, 1, 2, 0; an index past the end also returns to 0.
    if (pageCount > 0 && pageIndex < pageCount - 1) {
        ++pageIndex;
    } else {
        pageIndex = 0;
    }
}

void BoeingFMC::prevPageKey() {
    if (pageIndex == 0) {
        // A page that has not set its count yet stays on its first sub-page.
        pageIndex = pageCount > 0 ? pageCount - 1 : 0;
    } else {
        --pageIndex;
    }
}

void BoeingFMC::clearLegsSelection() {
    legsSelection = 0;
    legsSelectionHeld = false;
}

uint32_t BoeingFMC::activeIndex() const {
    return gpsBridge != nullptr
               ? nav::truncateToCount(gpsBridge->getNumber("FlightPlanActiveWaypoint"))
               : 0u;
}

uint32_t BoeingFMC::planLength() const {
    // Callers index planWaypoints up to this length, so it is held to the room in the array: a
    // plan of 120 with room for 100 reads as 100.
    if (!planActive || planWaypoints == nullptr) {
        return 0;
    }
    return planCount < planCapacity ? planCount : planCapacity;
}

bool BoeingFMC::planCentreMode() {
    return gauge::sharedData != nullptr && gauge::sharedMode() == 2;
}

void BoeingFMC::dashes(fmc::Screen& s, int row) {
    s.label(fmc::left(row)).text("------------------------------");
    s.label(fmc::right(row)).text("------------------------------");
}

void BoeingFMC::fromAirportEntry() {
    FMC::fromAirportEntry();
    // The scratchpad is emptied only if the base call left the airport check running; otherwise
    // the typed text stays to be corrected.
    if (activity == fmc::kFromAirportCheck && currentPage == kRoutePage) {
        clearScratchpad();
    }
}

void BoeingFMC::insertFacility(const char* icao) {
    FMC::insertFacility(icao);
    // Runs after the base insertion, so returnPage decides the page shown even if the base call
    // picks another.
    showPage(returnPage);
}

}  // namespace boeing
