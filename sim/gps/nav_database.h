// The stand-in's navigation database, read from the plain data files in sim/data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

constexpr std::size_t kIdentSize = 8;  // identifiers of the database: at most 7 characters
constexpr std::size_t kKeySize = 16;   // ICAO keys: 7 + identifier

struct NavRunway {
    char designation[16];  // GPS form: "16L-34R", or a single end
    double latitude;
    double longitude;
    double elevation;  // metres
    double direction;  // true degrees of the first end
    double length;     // metres
    double width;      // metres
};

struct NavFrequency {
    int32_t type;  // 1 communication, 2 landing aid ("ILS 16R")
    char name[32];
    double hertz;
};

struct NavAirport {
    char ident[kIdentSize];
    char region[3];
    char name[40];
    double latitude;
    double longitude;
    double elevation;          // metres
    double magneticVariation;  // degrees, east positive: true = magnetic + variation
    uint32_t firstRunway;
    uint32_t runwayCount;
    uint32_t firstFrequency;
    uint32_t frequencyCount;
};

// VOR, NDB or intersection.
struct NavPoint {
    char kind;  // 'V', 'N' or 'W'
    char ident[kIdentSize];
    char region[3];
    char name[40];
    double latitude;
    double longitude;
    double elevation;  // metres
    double frequency;  // Hz for VORs and NDBs (an NDB's value / 1000 is kHz), 0 for intersections
};

// One facility of any kind, as the searches and the key lookups see it.
struct NavFacility {
    char kind;  // 'A', 'V', 'N', 'W'
    char ident[kIdentSize];
    char key[kKeySize];  // "A      KSEA", "VK1    SEA"
    uint32_t index;      // into airports() or points()
    double latitude;
    double longitude;
    double elevation;
    double frequency;
    const char* name;
};

class NavDatabase {
  public:
    // Reads every *.dat file of the folder (airports, runways, frequencies, navaids, fixes).
    bool loadFolder(const std::string& folder, std::string& error);
    // Reads one data file's text; name is used in messages.
    bool loadText(std::string_view text, const std::string& name, std::string& error);
    // Sorts the facilities after loading; lookups need it.
    void finish();

    const std::vector<NavAirport>& airports() const { return airports_; }
    const std::vector<NavRunway>& runways() const { return runways_; }
    const std::vector<NavFrequency>& frequencies() const { return frequencies_; }
    const std::vector<NavPoint>& points() const { return points_; }
    // All facilities sorted by identifier, then kind (A, V, N, W), then region.
    const std::vector<NavFacility>& facilities() const { return facilities_; }

    // The facility named by an ICAO key; kinds other than A/V/N/W, or any kind when kinds
    // is null. A blank region matches any region. Null when unknown. No allocation.
    const NavFacility* findKey(const char* key, const char* kinds = nullptr) const;
    // First facility with exactly this identifier and one of the kinds; null when none.
    const NavFacility* findIdent(const char* ident, const char* kinds) const;
    const NavAirport* airport(const NavFacility& f) const;
    const NavPoint* point(const NavFacility& f) const;

    // Identifier search as a cursor does it: the facilities of the kinds with exactly this
    // identifier; with none, the one facility that follows the text alphabetically. Fills
    // out (indices into facilities()) up to capacity entries; returns the count.
    std::size_t search(const char* text, const char* kinds, uint32_t* out,
                       std::size_t capacity) const;

    // Magnetic variation at a position: the nearest airport's, 0 without airports.
    double magneticVariation(double latitude, double longitude) const;
    // The station of a kind ('V' or 'N') a receiver tuned to hertz picks up at a position: the
    // nearest within rangeNm whose frequency is within the tolerance; null when none.
    const NavPoint* stationOn(char kind, double hertz, double toleranceHertz, double latitude,
                              double longitude, double rangeNm) const;

  private:
    std::vector<NavAirport> airports_;
    std::vector<NavRunway> runways_;
    std::vector<NavFrequency> frequencies_;
    std::vector<NavPoint> points_;
    std::vector<NavFacility> facilities_;
};

// Builds a key in the module's form: kind, region in characters 1-2, identifier from character 7.
void makeIcaoKey(char (&key)[kKeySize], char kind, const char* region, const char* ident);

// Splits a key into its kind, region (blank-trimmed) and identifier (blank-trimmed); false when
// the text is too short to hold an identifier.
bool splitIcaoKey(const char* key, char& kind, char (&region)[3], char (&ident)[kIdentSize]);

}  // namespace sim
