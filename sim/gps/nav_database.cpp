/*
 * Loads semicolon-separated navigation records into flat vectors and answers lookups by
 * identifier, ICAO key, radio frequency and position. loadFolder passes the data files in sorted
 * order to loadText, which appends airports, runways, frequencies and points; finish then merges
 * airports and points into one list sorted by identifier. findKey, findIdent and search
 * binary-search that list and walk on from there, so they see nothing loaded after the last
 * finish. airport and point lead from a list entry back to the full record, while
 * magneticVariation and stationOn scan the record vectors directly and do not need finish.
 */
#include "sim/gps/nav_database.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/gps/sphere.h"
#include "sim/gps/trim.h"

namespace sim {

namespace {

// Cuts the source to N - 1 characters and always terminates it, so a name of 45 characters ends up
// as its first 39 in a 40-byte field. Callers that must not lose characters check the length
// first, as checkIdent does.
template <std::size_t N>
void copyField(char (&dst)[N], std::string_view src) {
    std::size_t n = std::min(src.size(), N - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

bool parseNumber(std::string_view field, double& out) {
    // strtod needs a terminated string, which a view into the middle of a line is not, hence the
    // copy.
    std::string text(field);
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The whole field has to be consumed, so "12.5ft" fails instead of reading as 12.5. The finite
    // test turns away "nan" and "inf", which strtod accepts; the range checks in loadText rely on
    // that, because a NaN would pass their greater-than comparisons.
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// Sort order of the kinds among facilities that share an identifier; 'W' takes the last rank
// through the default. findIdent returns the first match, so this order also decides that an
// airport wins over a VOR of the same name.
int kindRank(char kind) {
    switch (kind) {
        case 'A':
            return 0;
        case 'V':
            return 1;
        case 'N':
            return 2;
        default:
            return 3;
    }
}

// A null list of kinds lets any kind through; search turns a null list away before it gets here.
bool kindAllowed(char kind, const char* kinds) {
    return kinds == nullptr || std::strchr(kinds, kind) != nullptr;
}

// A line-by-line reader that names the file and line in every error.
class LineParser {
  public:
    // Keeps references only, so both strings must outlive the parser.
    LineParser(const std::string& name, std::string& error) : name_(name), error_(error) {}

    // The result is always false, which lets a caller report and leave in one statement: return
    // parser.fail(...).
    bool fail(int line, const std::string& what) {
        error_ = name_ + ":" + std::to_string(line) + ": " + what;
        return false;
    }

  private:
    const std::string& name_;
    std::string& error_;
};

}  // namespace

// Kind 'V', region "K1" and identifier "SEA" give "VK1    SEA". Airports keep a blank region even
// when one is passed, and a one-letter region leaves character 2 blank, which is what findKey
// compares against.
void makeIcaoKey(char (&key)[kKeySize], char kind, const char* region, const char* ident) {
    std::memset(key, ' ', 7);
    key[0] = kind;
    if (kind != 'A' && region != nullptr) {
        for (int i = 0; i < 2 && region[i] != '\0'; ++i) {
            key[1 + i] = region[i];
        }
    }
    // At most 8 characters are copied, so the terminator lands at index 15 at the latest, the last
    // byte of the key.
    std::size_t n = std::min(std::strlen(ident), kKeySize - 8);
    std::memcpy(key + 7, ident, n);
    key[7 + n] = '\0';
}

// Characters 3 to 6 are not looked at. On false the outputs may be unset or half filled, so
// callers must test the result before using them.
bool splitIcaoKey(const char* key, char& kind, char (&region)[3], char (&ident)[kIdentSize]) {
    if (key == nullptr) {
        return false;
    }
    std::size_t length = std::strlen(key);
    if (length < 8) {
        return false;
    }
    // The kind is upper-cased, so a key starting with 'v' finds VORs; region and identifier keep
    // their case and must match the data exactly.
    kind = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    std::string_view r = trim(std::string_view(key + 1, 2));
    copyField(region, r);
    std::string_view id = trim(std::string_view(key + 7, length - 7));
    // Longer identifiers are refused rather than cut, since a cut one could match a different
    // facility.
    if (id.empty() || id.size() >= kIdentSize) {
        return false;
    }
    copyField(ident, id);
    return true;
}

// Stops at the first file that fails. Records read up to then stay in the vectors, but finish has
// not run, so the sorted list does not contain them.
bool NavDatabase::loadFolder(const std::string& folder, std::string& error) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".dat") {
            files.push_back(entry.path());
        }
    }
    if (ec) {
        error = "cannot read the navigation data folder " + folder + ": " + ec.message();
        return false;
    }
    if (files.empty()) {
        error = "no navigation data files (*.dat) in " + folder;
        return false;
    }
    // Directory order is unspecified. Sorting the paths makes record indices, and the winner among
    // duplicate entries, the same on every run.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot open " + path.string();
            return false;
        }
        std::stringstream text;
        text << in.rdbuf();
        if (!loadText(text.str(), path.string(), error)) {
            return false;
        }
    }
    finish();
    return true;
}

bool NavDatabase::loadText(std::string_view text, const std::string& name, std::string& error) {
    LineParser parser(name, error);
    // Airport that following RUNWAY and FREQ lines belong to. It starts as null in each call, so a
    // file cannot add to the last airport of the file before it. The pointer goes into airports_,
    // whose storage may move when an airport is added; it is set anew right after that push_back,
    // the only one on that vector.
    NavAirport* current = nullptr;
    int lineNumber = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        line = trim(line);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::vector<std::string_view> fields;
        while (true) {
            // Empty fields count: "A;;B" gives three fields and a trailing semicolon adds an empty
            // one, which the exact count in expect then reports.
            std::size_t sep = line.find(';');
            fields.push_back(trim(line.substr(0, sep)));
            if (sep == std::string_view::npos) {
                break;
            }
            line = line.substr(sep + 1);
        }
        std::string_view type = fields[0];
        // The count includes the record type itself. It has to be checked before fields or numbers
        // are indexed, so it comes first in each condition below and short-circuiting protects the
        // rest.
        auto expect = [&](std::size_t count) {
            if (fields.size() != count) {
                return parser.fail(lineNumber, std::string(type) + " needs " +
                                                   std::to_string(count) + " fields, found " +
                                                   std::to_string(fields.size()));
            }
            return true;
        };
        std::vector<double> numbers;
        // Converts the fields from the given index to the end of the line. An 8-field record read
        // from index 4 yields numbers[0] to numbers[3].
        auto numbersFrom = [&](std::size_t first) {
            numbers.clear();
            for (std::size_t i = first; i < fields.size(); ++i) {
                double v = 0.0;
                if (!parseNumber(fields[i], v)) {
                    return parser.fail(lineNumber, "field " + std::to_string(i + 1) + " '" +
                                                       std::string(fields[i]) +
                                                       "' is not a number");
                }
                numbers.push_back(v);
            }
            return true;
        };
        auto checkIdent = [&](std::string_view ident) {
            if (ident.empty() || ident.size() >= kIdentSize) {
                return parser.fail(lineNumber, "identifier '" + std::string(ident) +
                                                   "' must have 1 to 7 characters");
            }
            return true;
        };
        auto checkPosition = [&](double lat, double lon) {
            if (std::fabs(lat) > 90.0 || std::fabs(lon) > 180.0) {
                return parser.fail(lineNumber, "position out of range");
            }
            return true;
        };
        if (type == "AIRPORT") {
            if (!expect(8) || !checkIdent(fields[1]) || !numbersFrom(4) ||
                !checkPosition(numbers[0], numbers[1])) {
                return false;
            }
            NavAirport a{};
            copyField(a.ident, fields[1]);
            copyField(a.region, fields[2]);
            copyField(a.name, fields[3]);
            a.latitude = numbers[0];
            a.longitude = numbers[1];
            a.elevation = numbers[2];
            a.magneticVariation = numbers[3];
            // The airport's runways will be the next ones appended, so a start index and a count
            // describe them. With 5 runways already stored, an airport followed by two RUNWAY
            // lines gets firstRunway 5 and runwayCount 2. This holds because runways only go to
            // the airport added last.
            a.firstRunway = static_cast<uint32_t>(runways_.size());
            a.firstFrequency = static_cast<uint32_t>(frequencies_.size());
            airports_.push_back(a);
            current = &airports_.back();
        } else if (type == "RUNWAY") {
            if (current == nullptr) {
                return parser.fail(lineNumber, "RUNWAY before any AIRPORT");
            }
            if (!expect(8) || !numbersFrom(2) || !checkPosition(numbers[0], numbers[1])) {
                return false;
            }
            if (fields[1].empty()) {
                return parser.fail(lineNumber, "empty runway designation");
            }
            NavRunway r{};
            copyField(r.designation, fields[1]);
            r.latitude = numbers[0];
            r.longitude = numbers[1];
            r.elevation = numbers[2];
            r.direction = numbers[3];
            r.length = numbers[4];
            r.width = numbers[5];
            runways_.push_back(r);
            ++current->runwayCount;
        } else if (type == "FREQ") {
            if (current == nullptr) {
                return parser.fail(lineNumber, "FREQ before any AIRPORT");
            }
            if (!expect(4)) {
                return false;
            }
            double t = 0.0, hz = 0.0;
            if (!parseNumber(fields[1], t) || (t != 1.0 && t != 2.0)) {
                return parser.fail(lineNumber, "frequency type must be 1 or 2");
            }
            if (!parseNumber(fields[3], hz) || hz <= 0.0) {
                return parser.fail(lineNumber, "frequency '" + std::string(fields[3]) +
                                                   "' is not a positive number");
            }
            // The prefix is four characters including the blank, as in "ILS 16R", so five is the
            // shortest name that still has a runway character after it.
            if (t == 2.0 && fields[2].size() < 5) {
                return parser.fail(lineNumber,
                                   "landing aid name needs a 4-character prefix and a runway");
            }
            NavFrequency f{};
            f.type = static_cast<int32_t>(t);
            copyField(f.name, fields[2]);
            f.hertz = hz;
            frequencies_.push_back(f);
            ++current->frequencyCount;
        } else if (type == "VOR" || type == "NDB") {
            if (!expect(8) || !checkIdent(fields[1]) || !numbersFrom(4) ||
                !checkPosition(numbers[0], numbers[1])) {
                return false;
            }
            NavPoint p{};
            p.kind = type == "VOR" ? 'V' : 'N';
            copyField(p.ident, fields[1]);
            copyField(p.region, fields[2]);
            copyField(p.name, fields[3]);
            p.latitude = numbers[0];
            p.longitude = numbers[1];
            p.elevation = numbers[2];
            p.frequency = numbers[3];
            points_.push_back(p);
            // Ends the airport's block: a RUNWAY or FREQ line after a navaid or fix is an error
            // until the next AIRPORT line.
            current = nullptr;
        } else if (type == "FIX") {
            if (!expect(5) || !checkIdent(fields[1]) || !numbersFrom(3) ||
                !checkPosition(numbers[0], numbers[1])) {
                return false;
            }
            NavPoint p{};
            p.kind = 'W';
            copyField(p.ident, fields[1]);
            copyField(p.region, fields[2]);
            // A fix has no name field, so its identifier doubles as the name; elevation and
            // frequency stay 0 from the initialisation.
            copyField(p.name, fields[1]);
            p.latitude = numbers[0];
            p.longitude = numbers[1];
            points_.push_back(p);
            current = nullptr;
        } else {
            return parser.fail(lineNumber, "unknown record '" + std::string(type) + "'");
        }
    }
    return true;
}

// Rebuilds the list from nothing, so it can run again after more loadText calls. It must do so:
// each name points into a record in airports_ or points_, and adding records may move them.
// Pointers and indices taken from the old list do not survive a rebuild.
void NavDatabase::finish() {
    facilities_.clear();
    facilities_.reserve(airports_.size() + points_.size());
    for (uint32_t i = 0; i < airports_.size(); ++i) {
        const NavAirport& a = airports_[i];
        NavFacility f{};
        f.kind = 'A';
        std::memcpy(f.ident, a.ident, sizeof f.ident);
        makeIcaoKey(f.key, 'A', a.region, a.ident);
        f.index = i;
        f.latitude = a.latitude;
        f.longitude = a.longitude;
        f.elevation = a.elevation;
        f.name = a.name;
        facilities_.push_back(f);
    }
    for (uint32_t i = 0; i < points_.size(); ++i) {
        const NavPoint& p = points_[i];
        NavFacility f{};
        f.kind = p.kind;
        std::memcpy(f.ident, p.ident, sizeof f.ident);
        makeIcaoKey(f.key, p.kind, p.region, p.ident);
        f.index = i;
        f.latitude = p.latitude;
        f.longitude = p.longitude;
        f.elevation = p.elevation;
        f.frequency = p.frequency;
        f.name = p.name;
        facilities_.push_back(f);
    }
    // The identifier must be the first criterion and use strcmp, because lowerBound searches with
    // the same comparison. Keys compared from character 1 differ only in the region here, as the
    // identifiers are already equal. A stable sort keeps exact duplicates in load order, so the
    // one loaded first is found.
    std::stable_sort(facilities_.begin(), facilities_.end(),
                     [](const NavFacility& a, const NavFacility& b) {
                         int c = std::strcmp(a.ident, b.ident);
                         if (c != 0) {
                             return c < 0;
                         }
                         if (kindRank(a.kind) != kindRank(b.kind)) {
                             return kindRank(a.kind) < kindRank(b.kind);
                         }
                         return std::strcmp(a.key + 1, b.key + 1) < 0;
                     });
}

namespace {
// First entry whose identifier is not less than the text, or null when all are less. The result
// may have a different identifier, so callers compare again. The identifier must not be null.
const NavFacility* lowerBound(const std::vector<NavFacility>& list, const char* ident) {
    auto it = std::lower_bound(
        list.begin(), list.end(), ident,
        [](const NavFacility& f, const char* id) { return std::strcmp(f.ident, id) < 0; });
    return it == list.end() ? nullptr : &*it;
}
}  // namespace

const NavFacility* NavDatabase::findKey(const char* key, const char* kinds) const {
    char kind = 0;
    char region[3];
    char ident[kIdentSize];
    if (!splitIcaoKey(key, kind, region, ident) || !kindAllowed(kind, kinds)) {
        return nullptr;
    }
    const NavFacility* f = lowerBound(facilities_, ident);
    const NavFacility* end = facilities_.data() + facilities_.size();
    // Entries with equal identifiers are adjacent, so the walk can stop at the first different
    // one.
    for (; f != nullptr && f != end && std::strcmp(f->ident, ident) == 0; ++f) {
        if (f->kind != kind) {
            continue;
        }
        // With a blank region the first entry of the kind wins, which is the lowest region in sort
        // order. For airports the region in the key is ignored. A one-letter region is compared as
        // letter plus blank, the way makeIcaoKey stores it.
        if (region[0] == '\0' || kind == 'A' ||
            (f->key[1] == region[0] && f->key[2] == (region[1] ? region[1] : ' '))) {
            return f;
        }
    }
    return nullptr;
}

const NavFacility* NavDatabase::findIdent(const char* ident, const char* kinds) const {
    const NavFacility* f = lowerBound(facilities_, ident);
    const NavFacility* end = facilities_.data() + facilities_.size();
    for (; f != nullptr && f != end && std::strcmp(f->ident, ident) == 0; ++f) {
        if (kindAllowed(f->kind, kinds)) {
            return f;
        }
    }
    return nullptr;
}

const NavAirport* NavDatabase::airport(const NavFacility& f) const {
    // The index counts within airports_ or points_ depending on the kind, so the kind has to be
    // tested before the index means anything.
    return f.kind == 'A' && f.index < airports_.size() ? &airports_[f.index] : nullptr;
}

const NavPoint* NavDatabase::point(const NavFacility& f) const {
    return f.kind != 'A' && f.index < points_.size() ? &points_[f.index] : nullptr;
}

// Unlike findKey and findIdent, a null or empty list of kinds finds nothing here. The indices
// written to out refer to the current sorted list and lose their meaning after the next finish.
std::size_t NavDatabase::search(const char* text, const char* kinds, uint32_t* out,
                                std::size_t capacity) const {
    if (text == nullptr || text[0] == '\0' || kinds == nullptr || kinds[0] == '\0') {
        return 0;
    }
    const NavFacility* begin = facilities_.data();
    const NavFacility* end = begin + facilities_.size();
    const NavFacility* f = lowerBound(facilities_, text);
    if (f == nullptr) {
        return 0;
    }
    std::size_t count = 0;
    for (const NavFacility* g = f; g != end && std::strcmp(g->ident, text) == 0; ++g) {
        if (kindAllowed(g->kind, kinds) && count < capacity) {
            out[count++] = static_cast<uint32_t>(g - begin);
        }
    }
    if (count > 0) {
        return count;
    }
    // No exact match: the cursor stops on the next facility of those kinds.
    for (const NavFacility* g = f; g != end; ++g) {
        // The list is sorted, so the first entry past the text is the closest follower: "SE" stops
        // on "SEA" if nothing of those kinds lies between. Entries equal to the text can still
        // turn up here when their kind is not wanted, hence the strict comparison.
        if (std::strcmp(g->ident, text) > 0 && kindAllowed(g->kind, kinds)) {
            if (capacity > 0) {
                out[0] = static_cast<uint32_t>(g - begin);
                return 1;
            }
            return 0;
        }
    }
    return 0;
}

double NavDatabase::magneticVariation(double latitude, double longitude) const {
    double best = 1e300;
    double variation = 0.0;
    for (const NavAirport& a : airports_) {
        double d = sphereDistanceNm(latitude, longitude, a.latitude, a.longitude);
        // Strictly less, so of two airports equally far away the one loaded first supplies the
        // variation.
        if (d < best) {
            best = d;
            variation = a.magneticVariation;
        }
    }
    return variation;
}

const NavPoint* NavDatabase::stationOn(char kind, double hertz, double toleranceHertz,
                                       double latitude, double longitude, double rangeNm) const {
    const NavPoint* best = nullptr;
    // Starting from the range makes the distance test below serve as the range limit as well. A
    // station exactly at rangeNm still counts, and of two equally near stations the later one
    // wins.
    double bestDistance = rangeNm;
    for (const NavPoint& p : points_) {
        // Written as a negated <= so that a NaN frequency or tolerance counts as no match.
        if (p.kind != kind || !(std::fabs(p.frequency - hertz) <= toleranceHertz)) {
            continue;
        }
        double d = sphereDistanceNm(latitude, longitude, p.latitude, p.longitude);
        if (d <= bestDistance) {
            best = &p;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace sim
