#include "boeing/boeing_fmc.h"

#include <cstring>
#include <new>

#include "fmc/text.h"

namespace boeing {

BoeingFMC::BoeingFMC() {
    bool allocated = allocateLines();
    centreLines = new (std::nothrow) fmc::ScreenLine[lineCount / 2]();
    if (!allocated || centreLines == nullptr) {
        // The gauge deletes an object that is not valid(); the destructors free what exists.
        return;
    }
    for (fmc::ExtraColour& extra : extraColours) {
        extra.colour = kLightGreen;
    }
    clearScreen();
    fmc::copyText(entrySeparator, "/");
    fmc::copyText(turnPointName, "T-P");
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
    if (planWasActive && !planActive) {
        // The plan was unloaded: the RTE page asks for origin and destination again.
        departureAirport.valid = 0;
        arrivalAirport.valid = 0;
    }
    planWasActive = planActive;
}

bool BoeingFMC::highlightFirstLine() {
    return planActive && currentPage == kLegsPage && planCount > 2 && pageIndex == 0;
}

void BoeingFMC::clearDataLines() {
    for (uint32_t i = 0; i < lineCount; ++i) {
        dataLines[i].text[0] = '\0';
        dataLines[i].colour = kLightGreen;
    }
}

void BoeingFMC::clearLabelLines() {
    for (uint32_t i = 0; i < lineCount; ++i) {
        labelLines[i].text[0] = '\0';
        labelLines[i].colour = kLightGreen;
    }
}

void BoeingFMC::clearScreen() {
    clearDataLines();
    clearLabelLines();
    for (uint32_t i = 0; i < lineCount / 2; ++i) {
        centreLines[i].text[0] = '\0';
        centreLines[i].colour = fmc::kGreen;
    }
}

void BoeingFMC::renderPage() {
    clearScreen();
    if (currentPage == kSelectWaypointPage && previousPage != kSelectWaypointPage) {
        pageIndex = 0;
    }
    switch (currentPage) {
        case kDataIndexPage:
            renderDataIndex();
            break;
        case kRoutePage:
            renderRoute();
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
        case kProgressPage:
            renderProgress();
            break;
        case kSelectWaypointPage:
            renderSelectWaypoint();
            break;
        case kInitRefIndexPage:
            renderInitRefIndex();
            break;
        case kIdentPage:
            renderIdent();
            break;
        case kPosInitPage:
            renderPosInit();
            break;
        case kPerfInitPage:
            renderPerfInit();
            break;
        case kLegsPage:
            renderLegs();
            break;
        case kDepArrIndexPage:
            renderDepArrIndex();
            break;
        case kDeparturesPage:
        case kArrivalsPage:
            renderRunwayList();
            break;
        default:
            // Page 2 keeps the title its opener set; 8-11 are not used by this look.
            break;
    }
    previousPage = currentPage;
}

void BoeingFMC::lineSelect(int key) {
    if (key < 0 || key >= static_cast<int>(lineCount)) {
        return;
    }
    constexpr int k1L = 0, k2L = 1, k3L = 2, k6L = 5, k1R = 6, k6R = 11;
    switch (currentPage) {
        case kDataIndexPage:
            dataIndexKey(key);
            break;
        case kRoutePage:
            routePageKey(key);
            break;
        case kNavaidPage:
        case kRunwaysPage:
        case kComsPage:
            if (key == k6L) {
                currentPage = kDataIndexPage;
            }
            break;
        case kAirportPage:
            airportPageKey(key);
            break;
        case kProgressPage:
        case kPosInitPage:
            if (key == k6L) {
                currentPage = kInitRefIndexPage;
            } else if (key == k6R) {
                currentPage = kRoutePage;
            }
            break;
        case kSelectWaypointPage:
            selectWaypointPageKey(key);
            break;
        case kInitRefIndexPage:
            if (key == k1L) {
                currentPage = kIdentPage;
            } else if (key == k2L) {
                currentPage = kPosInitPage;
            } else if (key == k3L) {
                currentPage = kPerfInitPage;
            } else if (key == k1R) {
                currentPage = kDataIndexPage;
            }
            break;
        case kIdentPage:
            if (key == k6L) {
                currentPage = kInitRefIndexPage;
            } else if (key == k6R) {
                currentPage = kPosInitPage;
            }
            break;
        case kPerfInitPage:
            perfInitPageKey(key);
            break;
        case kLegsPage:
            legsPageKey(key);
            break;
        case kDepArrIndexPage:
        case kDeparturesPage:
        case kArrivalsPage:
            depArrPageKey(key);
            break;
        default:
            break;
    }
}

void BoeingFMC::clearKey() {
    if (dismissMessage()) {
        return;
    }
    removeLastCharacter();
    legsSelection = 0;
}

void BoeingFMC::delKey() {
    if (dismissMessage()) {
        return;
    }
    if (scratchpad[0] != '\0') {
        scratchpad[0] = '\0';
        legsSelection = 0;
        return;
    }
    deleteMode = !deleteMode;
}

void BoeingFMC::initRefKey() {
    currentPage = kPosInitPage;
}

void BoeingFMC::menuKey() {
    currentPage = kInitRefIndexPage;
}

void BoeingFMC::rteKey() {
    currentPage = kRoutePage;
    pageIndex = 0;
}

void BoeingFMC::legsKey() {
    currentPage = kLegsPage;
    pageIndex = 0;
}

void BoeingFMC::depArrKey() {
    currentPage = kDepArrIndexPage;
    pageIndex = 0;
}

void BoeingFMC::progKey() {
    currentPage = kProgressPage;
}

void BoeingFMC::nextPageKey() {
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

void BoeingFMC::fromAirportEntry() {
    FMC::fromAirportEntry();
    if (activity == fmc::kFromAirportCheck && currentPage == kRoutePage) {
        clearScratchpad();
    }
}

void BoeingFMC::insertFacility(const char* icao) {
    FMC::insertFacility(icao);
    currentPage = returnPage;
}

}  // namespace boeing
