// The simulator stand-in: our own implementation of every operation of the gauge function
// table that the module uses, with state a test or the host program sets and inspects.
//
// Values as the module reads them through lookup_var:
//   604 simulation time, seconds (double)
//   71  latitude as degrees x 40007000 / 360 (double)
//   72  longitude as degrees / (360 x 2^-48) (double)
//   24, 27 NAV 1, 2 frequency, BCD16 of MHz - 100 (integer; 113.30 MHz is 0x1330)
//   45, 54 VOR 1, 2 course, degrees (double)
//   16  ADF 1 hundreds, tens, units digits in bits 8-11, 4-7, 0-3 (integer)
//   18  ADF 1 thousands digit in bits 8-11, tenths digit in bits 0-3 (integer)
//   47, 56 VOR 1, 2 station identifier (text)
//   82  magnetic variation, degrees (double)
//   60  a 32-bit flag (integer)
// An integer value fills the first 4 bytes of a zeroed union, so a number read of it is
// zero exactly when the integer is.
//
// Key events are recorded and applied to the radios: 65708/65709 NAV BCD16, 65716/65717
// VOR course, 66122/66123 ADF 1 (BCD of hundreds, tens, units, tenths; thousands digit
// 0 / 1), 66556 ADF 2 BCD32 of kHz x 10000. A value with a digit above 9 is recorded
// but not applied.
//
// All operations are thread-safe (one internal lock) and allocate nothing on the per-call
// path: names are kept in fixed tables.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gauge/gauge_api.h"
#include "sim/gps_model.h"

namespace sim {

struct KeyEventRecord {
    uint32_t id;
    uint32_t value;
};

// Unit and aircraft-variable enums handed out by get_units_enum / get_aircraft_var_enum.
enum Units : int32_t {
    kUnknownUnits = -1,
    kPounds = 1,  // "Pound", "Pounds"
    kKilograms = 2,
    kKilohertz = 3,  // "khz"
};
enum AircraftVariable : int32_t {
    kUnknownVariable = -1,
    kTotalWeight = 1,              // "TOTAL WEIGHT"
    kFuelTotalQuantityWeight = 2,  // "FUEL TOTAL QUANTITY WEIGHT"
    kAdfActiveFrequency = 3,       // "ADF ACTIVE FREQUENCY", index 1 or 2, khz
};

constexpr const char* kAdf1IdentCode = "(A:ADF IDENT:1, string)";
constexpr const char* kAdf2IdentCode = "(A:ADF IDENT:2, string)";
constexpr const char* kGpsModuleName = "fs9gps";

// Conversions between degrees and the raw values of module variables 71 and 72.
double latitudeToVar(double degrees);
double longitudeToVar(double degrees);
double latitudeFromVar(double value);
double longitudeFromVar(double value);

// BCD helpers used by the radios; false for a digit above 9.
bool decodeBcd(uint32_t value, int digits, uint32_t& out);
uint32_t encodeBcd(uint32_t number, int digits);

class Simulator {
  public:
    static constexpr size_t kMaxNamedVariables = 64;
    static constexpr size_t kMaxPublished = 16;
    static constexpr size_t kNameSize = 64;  // longer names are refused
    static constexpr size_t kIdentSize = 16;

    // Serves the model of sim::createGpsModel() under "fs9gps".
    Simulator();
    explicit Simulator(std::unique_ptr<GpsModel> model);
    ~Simulator();  // uninstalls itself
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The table the stand-in hands to a gauge library.
    gauge::FunctionTable* functionTable() { return &table; }

    // Writes the table into the 0x0F entry of an import table and makes this the simulator
    // that answers the table's operations (one at a time per process). False when the
    // import table has no 0x0F entry.
    bool install(gauge::ImportTableRecord& importTable);
    // In-process form for tests that link the module: the module's own ImportTable.
    bool install() { return install(::ImportTable); }
    // Clears the entry written by install and stops answering.
    void uninstall();
    static Simulator* current();

    // Simulation time (604).
    void setSimTime(double seconds);
    double simTime() const;
    // Moves the clock on (unless paused) and runs one simulator frame.
    void advanceTime(double seconds);
    // One simulator frame without moving the clock: the GPS model's update.
    void runFrame();
    void setPaused(bool paused);
    bool paused() const;

    // Aircraft position in degrees (71, 72 in the simulator's units).
    void setPosition(double latitude, double longitude);
    double latitude() const;
    double longitude() const;
    AircraftState aircraft() const;
    // Host program: moves the aircraft along the model's active leg.
    void flyActiveLeg(double seconds, double speedKt);
    // Host program: puts the aircraft on the model's start position (the first waypoint of its
    // plan) and takes the variation there; false, and nothing moved, when the model has none.
    bool moveToPlanStart();
    // Host program: while on, the variation (82) follows the model at the aircraft's position,
    // refreshed when the clock enters a new second (and at once when turned on), so runway
    // headings agree with the model's as the aircraft flies. Off by default: tests set 82.
    void setVariationFromModel(bool follow);
    // Host program: while on, the station identifiers (47, 56 and the ADF texts) are those of
    // the stations the model has on the tuned frequencies within reach of the aircraft, found
    // again at each retuning and when the clock enters a new second. Off by default: tests set
    // the identifiers.
    void setStationsFromModel(bool follow);

    // Radios. receiver is 1 or 2; other values are ignored / read as 0.
    void setNavFrequencyBcd(int receiver, uint32_t bcd16);
    uint32_t navFrequencyBcd(int receiver) const;
    void setVorCourse(int receiver, double degrees);
    double vorCourse(int receiver) const;
    void setVorIdent(int receiver, const char* ident);  // null: no station
    const char* vorIdent(int receiver) const;           // null when none
    void setAdfIdent(int receiver, const char* ident);  // calculator code text; null: none
    const char* adfIdent(int receiver) const;
    void setAdf1Digits(uint32_t main, uint32_t extended);  // 16 and 18 raw
    uint32_t adf1Main() const;
    uint32_t adf1Extended() const;
    void setAdf1Frequency(double khz);  // 0-1999.9 kHz into 16 and 18
    double adf1Frequency() const;       // from 16 and 18
    void setAdf2Frequency(double khz);
    double adf2Frequency() const;

    void setMagneticVariation(double degrees);
    double magneticVariation() const;
    void setModuleVar60(int32_t value);
    int32_t moduleVar60() const;

    // Aircraft variables, pounds. Flying burns fuel by the distance flown, about what a 737
    // burns at cruise (5000 lb/h at 300 kt), and the total weight falls with it, until the tanks
    // are empty.
    static constexpr double kFuelPerNm = 5000.0 / 300.0;
    void setTotalWeight(double pounds);
    void setFuelWeight(double pounds);
    double totalWeightPounds() const;
    double fuelWeightPounds() const;

    // Named variables as the module registered and set them.
    bool namedVariable(std::string_view name, double& value) const;  // false if not registered
    void setNamedVariable(std::string_view name, double value);      // registers if new
    size_t namedVariableCount() const;
    // Every named variable with its value, in the order registered.
    std::vector<std::pair<std::string, double>> namedVariables() const;

    // Blocks another gauge published by name (initialize_var_by_name); null removes.
    void publish(const char* name, void* block);

    // Key events in the order received (the list grows only with key events).
    std::vector<KeyEventRecord> keyEvents() const;
    size_t keyEventCount() const;
    void clearKeyEvents();

    // Number of operations of the table called so far (a gate test counts them).
    uint64_t callCount() const { return calls.load(); }
    // Lookups of one module variable token (tokens below kMaxToken).
    static constexpr uint32_t kMaxToken = 1024;
    uint64_t lookupCount(uint32_t token) const;

    // The GPS model behind "fs9gps". setGpsAvailable(false) makes both lookups return null.
    void setGpsModel(std::unique_ptr<GpsModel> model);
    GpsModel* gpsModel();
    void setGpsAvailable(bool available);
    // References held on the three C-callback objects: AddRef calls and the objects handed
    // out by CreateAircraftCCallback / CreateGaugeCCallback, minus Release calls. The two
    // panel_get lookups hand out borrowed pointers.
    int32_t gpsReferences() const;

    // The operations behind the table, public for the table's trampolines.
    struct Impl;

  private:
    friend struct Impl;
    struct GpsObjects;
    struct NamedVariable {
        char name[kNameSize];
        double value;
    };
    struct Published {
        char name[kNameSize];
        void* block;
    };
    // Lock held for these.
    int32_t findNamed(std::string_view name) const;
    int32_t registerNamed(std::string_view name);
    void fillVar(gauge::ModuleVar& var);
    void applyKeyEvent(uint32_t eventId, uint32_t value);
    double adf1FrequencyLocked() const;
    void refreshVariationLocked();
    void refreshStationsLocked();

    uint32_t gpsAddRef();
    uint32_t gpsRelease();

    gauge::FunctionTable table{};
    gauge::ImportTableRecord* installedIn = nullptr;

    mutable std::mutex lock;
    std::atomic<uint64_t> calls{0};

    double time = 0.0;
    bool isPaused = false;
    double lat = 0.0;
    double lon = 0.0;
    uint32_t navBcd[2] = {0x1080, 0x1080};  // 110.80
    double vorCourses[2] = {0.0, 0.0};
    char vorIdents[2][kIdentSize] = {};
    char adfIdents[2][kIdentSize] = {};
    uint32_t adfMain = 0x345;      // 345.0 kHz
    uint32_t adfExtended = 0x000;  // thousands 0, tenths 0
    double adf2Khz = 0.0;
    double magVar = 0.0;
    bool variationFromModel = false;
    double variationSecond = -1.0;  // whole second of the clock at the last refresh
    bool stationsFromModel = false;
    double stationSecond = -1.0;
    int32_t var60 = 0;
    double totalWeight = 0.0;
    double fuelWeight = 0.0;

    NamedVariable named[kMaxNamedVariables] = {};
    size_t namedCount = 0;
    Published published[kMaxPublished] = {};
    size_t publishedCount = 0;
    std::vector<KeyEventRecord> keys;
    uint64_t lookups[kMaxToken] = {};

    std::unique_ptr<GpsModel> gps;
    bool gpsAvailable = true;
    std::atomic<int32_t> gpsRefs{0};
    std::unique_ptr<GpsObjects> gpsObjects;
};

}  // namespace sim
