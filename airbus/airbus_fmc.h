// The Airbus look of the FMC.
#pragma once

#include <cstdint>

#include "fmc/fmc.h"
#include "fmc/page_table.h"

namespace airbus {

// The look's colours (0x00BBGGRR) are the screen's: fmc::kWhite, kGreen, kCyan, kAmber.
using fmc::kAmber;
using fmc::kCyan;
using fmc::kGreen;
using fmc::kWhite;

// Direction of the next AIRPORT key press; belongs to the module and outlives the FMC.
inline bool airportKeyToggle = false;

enum Page : int32_t {
    kDataIndexPage = 0,
    kFlightPlanPage = 1,
    kWaypointPage = 2,
    kNavaidPage = 3,
    kAirportPage = 4,
    kRunwaysPage = 5,
    kComsPage = 6,
    kBlankPage = 7,
    kMenuPage = 8,
    kInitPage = 9,
    kDirectToPage = 10,
    kRadioNavPage = 11,
    kMultiplesPage = 12,
    kPageCount
};

class AirbusFMC : public fmc::FMC {
  public:
    AirbusFMC();

    bool highlightFirstLine() override;
    void lineSelect(int key) override;
    void clearKey() override;
    void createFlightPlan() override;
    void openWaypointPage(int32_t index) override;
    void renderPage() override;
    void clearLabelLines() override;
    void renderDataIndex() override;
    void renderNavaid() override;
    void renderAirport() override;
    void renderRunways() override;
    void renderComs() override;
    void functionKey(fmc::FunctionKey key) override;
    int32_t pageFor(fmc::PageRole role) const override;

    virtual void renderInit();
    virtual void renderFlightPlan();
    virtual void renderDirectTo();
    virtual void renderMultiples();
    virtual void renderWaypointPage();

    // Function keys that need more than a page change.
    void directKey();
    void airportKey();
    void upKey();    // scroll forward: later entries come into view
    void downKey();  // scroll back

    // Scroll indicators of the page message ("U" and "D").
    bool moreBelow();
    bool moreAbove();

    // False when the screen lines could not be allocated.
    bool valid() const { return dataLines != nullptr && labelLines != nullptr; }

    uint32_t fplnTop = 0;
    // moreBelow() and moreAbove() as they were when the lines were drawn: the page message's
    // U and D fields go with the lines they describe, not with a list moved since.
    bool drawnMoreBelow = false;
    bool drawnMoreAbove = false;

  private:
    using PageTable = fmc::PageTable<AirbusFMC, kPageCount>;
    static const PageTable& pages();

    // The list the UP and DOWN keys move on the current page.
    fmc::ScrollList scroll();
    fmc::ScrollList flightPlanList();
    fmc::ScrollList waypointList();
    fmc::ScrollList runwaysList();
    fmc::ScrollList comsList();
    fmc::ScrollList multiplesList();

    // The GPS module's active waypoint index, read at each use.
    uint32_t activeWaypoint() const;
    // Entries of the mirrored plan that pages may read: 0 without an active plan.
    uint32_t planEntries() const;

    void renderMenu();
    void renderRadioNav();
    void menuPageKey(int key);
    void flightPlanPageKey(int key);
    void waypointPageKey(int key);
    void initPageKey(int key);
    void fromToEntry();
    // The scratchpad's integer, the scratchpad emptied: false when it was empty (and stays so)
    // or held no integer that fits.
    bool takeInteger(int32_t& value);
    void directToPageKey(int key);
    void radioNavPageKey(int key);
    // Tuning from the RADIO NAV entries; receiver 1 or 2.
    void tuneVor(int receiver, const char* entry);
    void setVorCourse(uint32_t event, const char* entry);
    void tuneAdf(int receiver, const char* entry);
    void multiplesPageKey(int key);
};

}  // namespace airbus
