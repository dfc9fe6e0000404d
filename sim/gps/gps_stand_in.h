// The stand-in's GPS module: navigation database, facility requests answered after a set
// number of updates, identifier search, the flight plan with its edit properties, and the
// plan file loader. Everything a test needs to set up or check is public below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "sim/gps/nav_database.h"
#include "sim/gps/plan_file.h"
#include "sim/gps/properties.h"
#include "sim/gps_model.h"

namespace sim {

// One waypoint of the modelled flight plan (module units: degrees, metres).
struct GpsPlanWaypoint {
    char icao[32];  // module key; empty for user points
    char ident[64];
    double latitude;
    double longitude;
    double altitude;  // metres
    int32_t type;     // 1 airport, 2 intersection, 3 VOR, 4 NDB, 5 user
    char airway[32];  // of the leg that ends here
};

// One property write as the model received it.
struct GpsWrite {
    int32_t id;
    bool isText;
    double number;
    char text[64];  // cut to fit
};

class GpsStandIn final : public GpsModel {
  public:
    static constexpr int kNever = -1;  // answer delay of requests that stay unanswered

    // Loads the navigation data from the folder and starts with the built-in plan.
    explicit GpsStandIn(const std::string& dataFolder);
    // An empty model around an already loaded database (tests); no plan.
    explicit GpsStandIn(NavDatabase database);

    // GpsModel
    bool propertyId(const char* name, int32_t& id) override;
    const char* propertyName(int32_t id) override;
    void readNumber(int32_t id, double& out) override;
    void readText(int32_t id, const char*& out) override;
    void writeNumber(int32_t id, double value) override;
    void writeText(int32_t id, const char* value) override;
    void update(const AircraftState& aircraft) override;
    bool loadPlan(const std::string& path, std::string& error) override;
    void flyActiveLeg(AircraftState& aircraft, double seconds, double speedKt) override;
    bool startPosition(AircraftState& aircraft) override;
    double magneticVariation(double latitude, double longitude) override;
    const char* stationOn(char kind, double frequency, double latitude, double longitude) override;

    // By-name conveniences for tests (they look the id up each time, like the gauge does).
    double number(const char* property);
    std::string text(const char* property);  // "" for null
    void setNumber(const char* property, double value);
    void setText(const char* property, const char* value);

    // Database and start-up.
    const NavDatabase& database() const { return database_; }
    const std::string& databaseError() const { return databaseError_; }  // empty when loaded
    // Where the data files are looked for: $TAVISK_SIM_DATA, else the source tree's sim/data,
    // else the copy the build puts beside the programs (bin/data).
    static std::string defaultDataFolder();

    // Facility requests: a written key is answered after this many updates (kNever: never).
    void setAnswerDelay(int updates);
    int answerDelay() const;
    // Answers every pending request now (for tests that started with kNever).
    void answerPendingRequests();

    // Identifier search: with an override, every search reports exactly these keys.
    void overrideSearchResults(const std::vector<std::string>& keys);
    void clearSearchOverride();

    // Flight plan.
    void setPlan(const std::vector<GpsPlanWaypoint>& waypoints, int32_t activeIndex);
    std::vector<GpsPlanWaypoint> plan() const;
    std::size_t planSize() const;
    GpsPlanWaypoint planWaypoint(std::size_t index) const;
    void clearPlan();
    void setPlanActive(bool active);
    bool planActive() const;
    int32_t activeWaypoint() const;
    void setActiveWaypoint(int32_t index);
    bool waypointLocked() const;
    void setCruisingAltitude(double metres);
    double cruisingAltitude() const;
    void setDescription(const std::string& text);
    std::string description() const;
    std::string title() const;
    // The waypoint a database facility makes (type, position and elevation from the database);
    // false for a key the database does not know.
    bool facilityWaypoint(const char* key, GpsPlanWaypoint& out) const;
    static GpsPlanWaypoint userWaypoint(const char* ident, double latitude, double longitude);
    // The built-in plan (KSEA to KPDX), active from its first leg.
    void loadBuiltInPlan();

    // Aircraft position as last given to update / flyActiveLeg.
    AircraftState aircraft() const;
    uint64_t updateCount() const;

    // Property writes, oldest first (the most recent kWriteLogSize are kept).
    static constexpr std::size_t kWriteLogSize = 1024;
    std::vector<GpsWrite> writes() const;
    void clearWrites();
    // How many kept writes name the property; the last one into out when there is one.
    int countWrites(const char* property) const;
    bool lastWrite(const char* property, GpsWrite& out) const;

  private:
    struct Request {
        char key[32];
        const NavFacility* facility;  // null for a key the database does not know
        int remaining;                // updates until answered; kNever: never
        bool active;
    };
    enum RequestKind { kAirport, kVor, kNdb, kFacility, kRequestKinds };

    static constexpr std::size_t kMaxMatches = 256;
    static constexpr int32_t kNoSelection = -1;

    void logWrite(int32_t id, bool isText, double number, const char* text);
    void startRequest(RequestKind kind, const char* key);
    const NavFacility* answered(RequestKind kind) const;
    void runSearch();
    void planChanged();
    double alongPlanNm(std::size_t index) const;
    void addPreparedWaypoint(double index);
    void deleteWaypoint(double index);
    void directToDestination();
    void sequence();
    const char* planText(int32_t id) const;
    double planNumber(int32_t id) const;
    const NavRunway* currentRunway() const;
    const NavFrequency* currentFrequency() const;

    mutable std::mutex mutex_;
    NavDatabase database_;
    std::string databaseError_;
    AircraftState aircraft_{};
    uint64_t updates_ = 0;
    int delay_ = 1;

    Request requests_[kRequestKinds]{};
    int32_t currentRunway_ = 0;
    int32_t currentFrequency_ = 0;

    char searchKinds_[8] = {};
    char searchText_[32] = {};
    uint32_t matches_[kMaxMatches] = {};
    std::size_t matchCount_ = 0;
    int32_t selectedMatch_ = kNoSelection;
    std::vector<std::string> searchOverride_;
    bool searchOverridden_ = false;

    std::vector<GpsPlanWaypoint> plan_;
    std::vector<double> legCourse_;    // magnetic degrees of the leg ending at each waypoint
    std::vector<double> legDistance_;  // NM of the leg ending at each waypoint
    std::vector<double> cumulative_;   // NM from the first waypoint along the plan
    bool planActive_ = false;
    int32_t active_ = 0;
    int32_t selected_ = 0;
    bool locked_ = false;
    double cruise_ = 0.0;  // metres
    std::string description_;
    std::string title_;

    // The new waypoint being prepared by the edit properties.
    bool newIsFacility_ = false;
    char newIcao_[32] = {};
    char newIdent_[64] = {};
    double newLatitude_ = 0.0;
    double newLongitude_ = 0.0;

    GpsWrite writeLog_[kWriteLogSize]{};
    std::size_t writeTotal_ = 0;
};

}  // namespace sim
