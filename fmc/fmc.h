// The emulated flight management computer shared by both looks.
#pragma once

#include <cstdint>

#include "fmc/keys.h"
#include "fmc/screen.h"
#include "fmc/screen_line.h"
#include "nav/gps_bridge.h"
#include "nav/records.h"

namespace fmc {

constexpr double kPresenceValue = 3735928559.0;  // 0xDEADBEEF
constexpr const char* kPresenceVariable = "TAVISK_PRESENCE";
// Feet; also what a plan file gets when neither the FMC nor the plan has a cruising altitude.
constexpr int32_t kInitialCruiseAltitude = 33000;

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

// Pages that shared code opens and that each look numbers its own way.
enum class PageRole : uint8_t {
    FlightPlan,    // where a flight plan edit ends
    WaypointInfo,  // the waypoint page of a flight plan entry
    Candidates,    // the choice among facilities of the same identifier
    RadioNav,      // where a radio tuned by identifier is shown
    Departures,    // the runway lists of an airport found for the Boeing DEP/ARR pages
    Arrivals,
};

// How an airport identifier typed on a page fares in the GPS module's airport search.
enum class AirportMatch : uint8_t {
    NoSingleMatch,  // no match, or several
    OtherIdent,     // one match, with another identifier
    Found,          // one match with exactly this identifier
};

class FMC;
using AirportCallback = void (FMC::*)(const nav::AirportInfo& record);
using NavaidCallback = void (FMC::*)(const nav::NavaidInfo& record);

// Consumer of the next completed facility request: an airport or a navaid record.
struct FacilityCallback {
    AirportCallback airport = nullptr;
    NavaidCallback navaid = nullptr;

    static FacilityCallback forAirport(AirportCallback callback) { return {callback, nullptr}; }
    static FacilityCallback forNavaid(NavaidCallback callback) { return {nullptr, callback}; }
    bool empty() const { return airport == nullptr && navaid == nullptr; }
};

class FMC {
  public:
    // What an identifier search was started for (searchPurpose): where the facility chosen goes
    // (useCandidate) and which page the choice among several returns to.
    enum SearchPurpose : int32_t {
        kInsertSearch = 1,
        kPlaceBearingDistanceSearch = 2,
        kDirectToSearch = 3,
        kVor1Search = 4,
        kVor2Search = 5,
        kAdf1Search = 6,
        kAdf2Search = 7,
        kVorDataSearch = 9,
        kNdbDataSearch = 10,
    };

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
    // The pages opened from DATA (navaid, runways, COMS): 6L goes back to it.
    void returnKey(int key);

    // The look's function keys (its key words other than the shared ones).
    virtual void functionKey(FunctionKey key) = 0;
    // The look's number of a page that shared code opens.
    virtual int32_t pageFor(PageRole role) const = 0;
    // The screen the pages draw on.
    virtual Screen screen();

    // Page-opening and radio callbacks (stored in facilityCallback).
    void navaidPageCallback(const nav::NavaidInfo& record);
    void airportPageCallback(const nav::AirportInfo& record);
    void departuresPageCallback(const nav::AirportInfo& record);
    void arrivalsPageCallback(const nav::AirportInfo& record);
    void vorRadioCallback(const nav::NavaidInfo& record);
    void adfRadioCallback(const nav::NavaidInfo& record);

    // The export prompts: the plan file written, and the outcome on the message line (a file
    // name typed in the scratchpad is used up on success).
    void exportAndReport();
    // The airport identifier check of the lookup pages, and the details request that opens a
    // page through the callback once they are in (workingAirport, activity 7).
    AirportMatch checkAirportIdent(const char* entry);
    void requestAirportForPage(const char* entry, AirportCallback opened);

    // One key of the CDU: the shared keys here, the look's function keys through functionKey.
    void pressKey(const KeyPress& key);

    // The approach ILS both looks let the pilot set: typed entries (false, with "ENTRY OUT OF
    // RANGE", when refused; the scratchpad is emptied when taken), its two lines on a page, and
    // the runway choices of the departure and arrival lists.
    bool enterIlsFrequency(const char* entry);
    bool enterIlsCourse(const char* entry);
    void drawIls(Screen& s, int frequencyIndex, int courseIndex);
    void chooseDepartureRunway(const nav::RunwayInfo& runway);
    void chooseArrivalRunway(const nav::RunwayInfo& runway);

    // The one way to change page; drawn at the next update.
    void showPage(int32_t page) { currentPage = page; }
    void showPage(PageRole role) { showPage(pageFor(role)); }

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
    // The activity the last dispatch saw: a waiting state is logged once, when entered.
    int32_t dispatchedActivity = kIdle;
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
    int32_t cruiseAltitude = kInitialCruiseAltitude;
    // The plan's cruising altitude (feet, rounded) as the sync last read it, 0 for none: taken
    // again only when it changes or the plan is new, so a pilot's entry stands until then.
    int32_t planCruiseAltitude = 0;
    // A plan was made here from two airports: it is new even when its cruising altitude is the
    // old plan's (it is built within one tick, so no sync sees the plan go).
    bool newPlanMade = false;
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
    FacilityCallback facilityCallback{};
    // Title of the waypoint page, set when it is opened.
    char waypointTitle[50] = {};

  protected:
    // Allocates the screen lines; false when the allocation failed.
    bool allocateLines();
    // Empties the texts of lineCount lines and gives them the colour.
    void clearLines(ScreenLine* lines, uint32_t colour);
    // Rows 1-5 of a runway list from listTop: "RW" and the designation behind the prefix, the
    // length under it, the landing aid on the right. Returns the rows filled.
    int drawRunwayRows(Screen& s, const nav::AirportInfo& airport, const char* prefix);
    // Simulation time read at the start of the current update.
    double now = 0.0;
};

}  // namespace fmc
