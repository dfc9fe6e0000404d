// The Boeing 737 look of the FMC.
#pragma once

#include <cstdint>

#include "fmc/fmc.h"
#include "fmc/page_table.h"

namespace boeing {

using fmc::kLightGreen;

enum Page : int32_t {
    kDataIndexPage = 0,
    kRoutePage = 1,
    kWaypointPage = 2,
    kNavaidPage = 3,
    kAirportPage = 4,
    kRunwaysPage = 5,
    kComsPage = 6,
    kProgressPage = 7,
    kSelectWaypointPage = 12,
    kInitRefIndexPage = 13,
    kIdentPage = 14,
    kPosInitPage = 15,
    kPerfInitPage = 16,
    kLegsPage = 17,
    kDepArrIndexPage = 18,
    kDeparturesPage = 19,
    kArrivalsPage = 20,
    kPageCount
};

// Lists of five rows a sub-page: the sub-pages of a list of `entries` (a multiple of five ends
// on a sub-page without rows), the entry on row 1 of a sub-page, the end of the rows that start
// at `top` in a list that ends before `limit`, and a first-row field's value.
uint32_t listPageCount(int64_t entries);
int64_t listFirst(uint32_t pageIndex);
int64_t listEnd(int64_t top, int64_t limit);
int32_t topField(int64_t top);

class BoeingFMC : public fmc::FMC {
  public:
    BoeingFMC();
    ~BoeingFMC() override;

    void update() override;
    bool highlightFirstLine() override;
    void lineSelect(int key) override;
    void clearKey() override;
    void fromAirportEntry() override;
    void renderPage() override;
    void clearDataLines() override;
    void clearLabelLines() override;
    void clearScreen() override;
    void insertFacility(const char* icao) override;
    void renderDataIndex() override;
    void renderRunways() override;
    void renderComs() override;
    void dataIndexKey(int key) override;
    void airportPageKey(int key) override;
    void functionKey(fmc::FunctionKey key) override;
    int32_t pageFor(fmc::PageRole role) const override;
    fmc::Screen screen() override;

    virtual void delKey();
    virtual void initRefKey();
    virtual void menuKey();
    virtual void rteKey();
    virtual void legsKey();
    virtual void prevPageKey();
    virtual void nextPageKey();
    virtual void depArrKey();
    virtual void progKey();
    virtual void renderInitRefIndex();
    virtual void renderIdent();
    virtual void renderPosInit();
    virtual void renderRoute();
    virtual void renderPerfInit();
    virtual void renderLegs();
    virtual void renderProgress();
    virtual void renderSelectWaypoint();
    virtual void renderDepArrIndex();
    virtual void renderRunwayList();
    virtual void routePageKey(int key);
    virtual void selectWaypointPageKey(int key);
    virtual void perfInitPageKey(int key);
    virtual void legsPageKey(int key);
    virtual void depArrPageKey(int key);

    const fmc::ScreenLine& getCentreLine(int i) const { return centreLines[i]; }
    bool valid() const {
        return dataLines != nullptr && labelLines != nullptr && centreLines != nullptr;
    }

    fmc::ScreenLine* centreLines = nullptr;
    uint32_t pageIndex = 0;
    uint32_t pageCount = 1;
    // highlightFirstLine() and the page number as they were when the lines were drawn: a key
    // that changes the page or the sub-page between drawings must not mark or number lines of
    // the page it left; the new ones go out with the new lines.
    bool firstLineMarked = false;
    uint32_t drawnPageIndex = 0;
    uint32_t drawnPageCount = 1;
    int32_t returnPage = kRoutePage;
    uint32_t returnPageIndex = 0;
    uint32_t legsSelection = 0;
    // A LEGS row was copied into the scratchpad: kept apart from its index, which may be 0.
    bool legsSelectionHeld = false;

  private:
    using PageTable = fmc::PageTable<BoeingFMC, kPageCount>;
    static const PageTable& pages();

    void renderWaypointInfo();
    // Keys of the pages that only lead to other pages.
    void initRefIndexPageKey(int key);
    void identPageKey(int key);
    void indexOrRouteKey(int key);  // POS INIT and PROGRESS: 6L INDEX, 6R ROUTE

    // Shared by the pages.
    // Active waypoint index as the GPS module reports it now; never negative.
    uint32_t activeIndex() const;
    // Waypoints of the mirror the pages may read: planCount while a plan is active, else 0.
    uint32_t planLength() const;
    // The companion display shows its plan view: LEGS shows and steps its centre.
    static bool planCentreMode();
    void clearLegsSelection();
    // The dashed label lines of a row, both halves.
    static void dashes(fmc::Screen& s, int row);

    // Sets the sub-page count of a plan's list, keeping the sub-page within it: a plan that
    // shrank leaves the last sub-page shown, never one past the end.
    void setPlanPageCount(uint32_t count);
    // LEGS: flight plan index of row 1.
    int64_t legsTop() const;
    void stepCentre();
    // RTE sub-page 1 and its VIA / TO sub-pages.
    void renderRouteSummary(fmc::Screen& s);
    void renderRouteList(fmc::Screen& s);
    void routeSummaryKey(int key);
    // ORIGIN / DEST entry: false, with the message, when the entry does not fit the record.
    bool enterAirport(nav::AirportInfo& airport, int32_t startActivity);
    // DEPARTURES / ARRIVALS: the runway of a row chosen.
    void chooseRunway(int key);
    // DEP / ARR OTHER: looks up the typed airport for the list page.
    void otherAirport(fmc::AirportCallback opened);

    bool planWasActive = false;  // planActive at the previous update
};

}  // namespace boeing
