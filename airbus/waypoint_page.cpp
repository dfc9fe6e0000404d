// Waypoint page of a flight plan entry: DEPARTURE for the first, ARRIVAL for the last (runway
// lists and the runway choice), kind, frequency and position for the others.
#include <cmath>
#include <cstring>

#include "airbus/airbus_fmc.h"
#include "nav/convert.h"
#include "nav/geo.h"
#include "textutil/bounded.h"

namespace airbus {

using fmc::left;
using fmc::right;

namespace {
enum class Entry { Departure, Arrival, Middle };

// Which kind of entry the page shows: the first entry counts as the departure even in a plan
// of one.
Entry entryKind(int32_t index, uint32_t planCount) {
    if (index == 0) {
        return Entry::Departure;
    }
    if (planCount > 0 && static_cast<uint32_t>(index) == planCount - 1) {
        return Entry::Arrival;
    }
    return Entry::Middle;
}

// The details looked up last describe this entry: same kind and identifier.
bool sameStation(const nav::NavaidInfo& details, const nav::PlanWaypoint& entry) {
    char ident[sizeof details.icao];
    nav::keyIdent(ident, details.icao);
    return details.found != 0 && details.icao[0] == entry.icao[0] &&
           std::strcmp(ident, entry.ident) == 0;
}
}  // namespace

void AirbusFMC::renderWaypointPage() {
    fmc::Screen s = screen();
    const int32_t index = waypointPageIndex;
    const bool readable = index >= 0 && static_cast<uint32_t>(index) < planEntries();
    const nav::PlanWaypoint* entry = readable ? &planWaypoints[index] : nullptr;
    const Entry kind = entryKind(index, planCount);
    if (kind == Entry::Middle) {
        s.title(waypointTitle);
        s.label(left(1)).colour(kWhite);
        s.data(left(1)).colour(kCyan);
        s.label(left(4)).colour(kWhite);
        s.data(left(4)).colour(kCyan);
        s.label(right(4)).colour(kWhite);
        s.data(right(4)).colour(kCyan);
        s.data(left(6)).text("<RETURN").colour(kWhite);
        if (entry == nullptr) {
            return;
        }
        // Only the details of this very station: navaidDetails may hold one looked up before.
        if ((entry->icao[0] == 'V' || entry->icao[0] == 'N') &&
            sameStation(navaidDetails, *entry)) {
            s.label(left(1)).text("FREQ");
            s.data(left(1)).format("%.3f", navaidDetails.frequency);
        }
        s.label(left(4)).text("LAT");
        s.data(left(4)).text(nav::latitudePageText(entry->latitude));
        s.label(right(4)).text("LON");
        s.data(right(4)).text(nav::longitudePageText(entry->longitude));
        return;
    }
    const bool departure = kind == Entry::Departure;
    s.titleFormat("%s %s", entry != nullptr ? entry->ident : "",
                  departure ? "DEPARTURE" : "ARRIVAL");
    const int rows = drawRunwayRows(s, departure ? departureAirport : arrivalAirport, "<");
    for (int row = 1; row <= rows; ++row) {
        s.data(left(row)).colour(kCyan);
        s.data(right(row)).colour(kCyan);
        s.label(left(row + 1)).colour(kCyan);
    }
    s.data(left(6)).text("<RETURN").colour(kWhite);
}

void AirbusFMC::waypointPageKey(int key) {
    if (key == fmc::k6L) {
        // Back to where the lookup started: the DATA index for its VOR and NDB searches.
        showPage(searchPurpose == kVorDataSearch || searchPurpose == kNdbDataSearch
                     ? kDataIndexPage
                     : kFlightPlanPage);
        return;
    }
    const Entry kind = entryKind(waypointPageIndex, planCount);
    const int row = fmc::rowOf(key);
    if (kind == Entry::Middle || row > fmc::kListRows) {
        return;
    }
    // Both keys of a row choose its runway: the right half shows that runway's landing aid.
    const nav::AirportInfo& airport = kind == Entry::Departure ? departureAirport : arrivalAirport;
    const int64_t j = int64_t{listTop < 0 ? 0 : listTop} + row - 1;
    const int32_t count =
        airport.runwayCount < nav::kMaxRunways ? airport.runwayCount : nav::kMaxRunways;
    if (j >= count) {
        return;
    }
    const nav::RunwayInfo& runway = airport.runways[j];
    if (kind == Entry::Departure) {
        chooseDepartureRunway(runway);
    } else {
        chooseArrivalRunway(runway);
    }
    showPage(kFlightPlanPage);
}

}  // namespace airbus
