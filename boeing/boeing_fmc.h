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
    int32_t returnPage = kRoutePage;
    uint32_t returnPageIndex = 0;
    uint32_t legsSelection = 0;

  private:
    using PageTable = fmc::PageTable<BoeingFMC, kPageCount>;
    static const PageTable& pages();

    void renderWaypointInfo();
    // Keys of the pages that only lead to other pages.
    void returnKey(int key);  // 6L back to DATA
    void initRefIndexPageKey(int key);
    void identPageKey(int key);
    void indexOrRouteKey(int key);  // POS INIT and PROGRESS: 6L INDEX, 6R ROUTE

    bool planWasActive = false;  // planActive at the previous update
};

}  // namespace boeing
