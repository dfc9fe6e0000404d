// The emulated flight management computer shared by both looks.
#pragma once

#include <cstdint>

#include "fmc/screen_line.h"
#include "nav/gps_bridge.h"
#include "nav/records.h"

namespace fmc {

constexpr double kPresenceValue = 3735928559.0;  // 0xDEADBEEF
constexpr const char* kPresenceVariable = "TAVISK_PRESENCE";

// Colours, 0x00BBGGRR.
constexpr uint32_t kGreen = 0x0000FF00;
constexpr uint32_t kWhite = 0x00FFFFFF;

// Shared pages of both looks.
enum SharedPage : int32_t {
    kDataIndexPage = 0,
    kNavaidPage = 3,
    kAirportPage = 4,
    kRunwaysPage = 5,
    kComsPage = 6,
};

// Request state machine values (activity).
enum Activity : int32_t {
    kIdle = 0,
    kFromAirportEntry = 1,
    kFromAirportCheck = 2,
    kToAirportEntry = 3,
    kToAirportDetails = 4,
    kCandidateLookup = 5,
    kNavaidForPage = 6,
    kAirportForPage = 7,
    kVor1Tuning = 8,
    kVor2Tuning = 9,
    kAdf1Tuning = 10,
    kAdf2Tuning = 11,
    kPlaceBearingDistance = 12,
};

class FMC;
// Consumer of a completed facility request; the record is an AirportInfo or a NavaidInfo.
using FacilityCallback = void (FMC::*)(const void* record);

class FMC {
  public:
    FMC();
    virtual ~FMC();
    FMC(const FMC&) = delete;
    FMC& operator=(const FMC&) = delete;

    virtual void update();
    virtual void adjustBrightness(float step);
    virtual const char* getTitle();
    virtual const char* getScratchpad();
    virtual const char* getMessage();
    virtual const ScreenLine& getDataLine(int i);
    virtual const ScreenLine& getLabelLine(int i);
    virtual uint32_t getDataLineDisplayColour(int i);
    virtual uint32_t getDataLineColour(int i);
    virtual uint32_t getLabelLineDisplayColour(int i);
    virtual uint32_t getLabelLineColour(int i);
    virtual uint32_t getExtraDisplayColour1();
    virtual uint32_t getExtraDisplayColour2();
    virtual uint32_t getExtraDisplayColour3();
    virtual uint32_t scaleColour(uint32_t colour);
    virtual bool highlightFirstLine() = 0;
    virtual void typeCharacter(char c);
    virtual void lineSelect(int key) = 0;
    virtual void clearKey() = 0;
    virtual bool isDeleteMode();

    // Facility lookup and identifier search.
    virtual void startIcaoSearch(const char* ident, const char* kinds);
    virtual void searchIdent(const char* ident, const char* kinds, int32_t purpose);
    virtual void useCandidate(int32_t purpose, const char* icao);
    virtual void fromAirportEntry();
    virtual void fromAirportCheck();
    virtual void toAirportEntry();
    virtual void toAirportDetails();
    virtual bool nearDeparture(double latitude, double longitude);
    virtual void createFlightPlan();
    virtual void refreshRadioIdents();
    virtual bool exportFlightPlan();
    virtual void openWaypointPage(int32_t index);
    virtual void toggleAutotune();
    virtual void applyAutotune();
    virtual void setDepartureRunway(const nav::RunwayInfo& runway);
    virtual void setArrivalRunway(const nav::RunwayInfo& runway);
    virtual void clearRunwayVariables();
    virtual void recomputeDisplayColours();
    virtual void renderPage() = 0;
    virtual void syncFlightPlan();
    virtual void clearDataLines();
    virtual void clearLabelLines();
    virtual void clearScreen();

    // Flight plan edits.
    virtual void flightPlanLineKey(uint32_t index);
    virtual void insertLatLong(double latitude, double longitude);
    virtual void insertFacility(const char* icao);
    virtual void startPlaceBearingDistance(const char* icao);
    virtual void finishPlaceBearingDistance(const nav::NavaidInfo& place, double latitude,
                                            double longitude);
    virtual void directToEntry();
    virtual void directToIndex(uint32_t index);

    // Shared data pages.
    virtual void renderDataIndex();
    virtual void renderNavaid();
    virtual void renderAirport();
    virtual void renderRunways();
    virtual void renderComs();
    virtual void dataIndexKey(int key);
    virtual void airportPageKey(int key);

    // Page-opening and radio callbacks (stored in facilityCallback).
    void navaidPageCallback(const void* record);
    void airportPageCallback(const void* record);
    void departuresPageCallback(const void* record);
    void arrivalsPageCallback(const void* record);
    void vorRadioCallback(const void* record);
    void adfRadioCallback(const void* record);

    // Activity dispatch, the last step of update.
    void dispatchActivity();

    // Sets the message line (bounded copy).
    void setMessage(const char* text);
    void clearScratchpad() { scratchpad[0] = '\0'; }
    // The first steps of both looks' CLR: false when there was nothing to remove.
    bool dismissMessage();
    bool removeLastCharacter();

    nav::GpsBridge* gpsBridge = nullptr;
    int32_t activity = kIdle;
    int32_t searchPurpose = 0;
    nav::AirportInfo departureAirport{};
    nav::AirportInfo arrivalAirport{};
    nav::AirportInfo workingAirport{};
    nav::NavaidInfo navaidDetails{};
    char departureRunway[10] = {};
    char arrivalRunway[10] = {};
    int32_t planTop = 0;
    int32_t listTop = 0;
    int32_t multiplesTop = 0;
    nav::Candidate candidates[nav::kMaxCandidates] = {};
    int32_t candidateCount = 0;
    int32_t candidateIndex = 0;
    uint32_t insertIndex = 0;
    int32_t pbdBearing = 0;
    float pbdDistance = 0.0f;
    int32_t waypointPageIndex = 0;
    char vor1Ident[10] = "---";
    char vor2Ident[10] = "---";
    char adf1Ident[10] = "---";
    char adf2Ident[10] = "---";
    bool arrivalPending = false;
    char turnPointName[10] = {};
    char title[50] = {};
    char scratchpad[50] = {};
    char message[50] = {};
    char entrySeparator[3] = {};
    float brightness = 1.0f;
    ExtraColour extraColours[3] = {};
    ScreenLine* dataLines = nullptr;
    ScreenLine* labelLines = nullptr;
    nav::PlanWaypoint* planWaypoints = nullptr;
    uint32_t planCount = 0;
    uint32_t planCapacity = 0;
    uint32_t lineCount = kLineCount;
    int32_t currentPage = 9;
    int32_t previousPage = 9;
    bool planActive = false;
    double lastPlanSync = 0.0;
    char initFrom[10] = {};
    char initTo[10] = {};
    char departureIdent[10] = {};
    char arrivalIdent[10] = {};
    // The airport check the flight plan sync started and waits for (kFromAirportCheck or
    // kToAirportDetails), kIdle when none; a check something else displaced is asked again.
    int32_t syncCheck = kIdle;
    int32_t cruiseAltitude = 33000;
    int32_t costIndex = 50;
    int32_t transitionAltitude = 18000;
    char flightNumber[50] = {};
    float activeDistance = 0.0f;
    float totalDistance = 0.0f;
    float ilsFrequency = 0.0f;
    int32_t ilsCourse = -1;
    bool autotuneOn = false;
    bool autotuneDone = false;
    bool deleteMode = false;
    FacilityCallback facilityCallback = nullptr;

  protected:
    // Allocates the screen lines; false when the allocation failed.
    bool allocateLines();
    // Simulation time read at the start of the current update.
    double now = 0.0;
};

}  // namespace fmc
