// The Airbus look of the FMC.
#pragma once

#include <cstdint>

#include "fmc/fmc.h"

namespace airbus {

// Colours of the Airbus look, 0x00BBGGRR.
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kGreen = 0x0000FF00;
constexpr uint32_t kCyan = 0x00FFFF00;
constexpr uint32_t kAmber = 0x001496FF;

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
    bool moreBelow() const;
    bool moreAbove() const;

    // False when the screen lines could not be allocated.
    bool valid() const { return dataLines != nullptr && labelLines != nullptr; }

    uint32_t fplnTop = 0;

  private:
    // The list the UP and DOWN keys move on the current page.
    struct Scroll {
        bool present;     // the page scrolls now
        uint32_t top;     // its first-row field
        uint32_t length;  // entries in the list
        uint32_t bottom;  // lowest value of the first-row field
        uint32_t span;    // the list moves forward while top + span < length
    };
    Scroll scroll() const;
    void setScrollTop(uint32_t top);
    uint32_t activeWaypoint() const;

    void renderMenu();
    void renderRadioNav();
    void flightPlanPageKey(int key);
    void waypointPageKey(int key);
    void initPageKey(int key);
    void directToPageKey(int key);
    void radioNavPageKey(int key);
    void multiplesPageKey(int key);
};

}  // namespace airbus
