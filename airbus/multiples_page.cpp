// MULTIPLES page: the facilities that share the identifier searched, with their distance from
// the aircraft; a left key hands the one chosen back to the purpose of the search.
#include <cstring>

#include "airbus/airbus_fmc.h"
#include "gauge/log.h"
#include "nav/convert.h"

namespace airbus {

using fmc::left;
using fmc::right;

void AirbusFMC::renderMultiples() {
    fmc::Screen s = screen();
    s.title("MULTIPLES");
    // The count is capped at the size of the candidates array, so the loop below cannot read past
    // it.
    const int32_t count =
        candidateCount < nav::kMaxCandidates ? candidateCount : nav::kMaxCandidates;
    if (count <= 0) {
        s.data(left(1)).text("NO NAVAID").colour(kGreen);
    }
    // With the top at 5 and 7 candidates, entries 5 and 6 go to rows 1 and 2 and the loop ends at
    // the count. multiplesPageKey() must use the same start, or a key would pick another row's
    // station.
    const int32_t first = multiplesTop > 0 ? multiplesTop : 0;
    for (int32_t j = first; j < count && j - first < fmc::kListRows; ++j) {
        const nav::Candidate& candidate = candidates[j];
        const int row = static_cast<int>(j - first) + 1;
        s.data(left(row)).colour(kCyan);
        s.data(right(row)).colour(kCyan);
        s.label(left(row + 1)).colour(kCyan);
        s.label(right(row + 1)).colour(kCyan);
        const char* ident = nav::icaoIdent(candidate.icao);
        s.data(left(row)).text(ident);
        // A search for a receiver already implies the kind of station, so the right half shows the
        // frequency alone: three decimals for VOR, one for ADF.
        switch (searchPurpose) {
            case kVor1Search:
            case kVor2Search:
                s.data(right(row)).format("%.3f", candidate.frequency);
                break;
            case kAdf1Search:
            case kAdf2Search:
                s.data(right(row)).format("%.1f", candidate.frequency);
                break;
            default:
                // Other searches can mix kinds, so the first character of the ICAO key selects the
                // label, and the frequency moves to the left beside the ident. An intersection has
                // no frequency to show.
                switch (candidate.icao[0]) {
                    case 'V':
                        s.data(right(row)).text("VOR");
                        s.data(left(row)).format("%s %.3f", ident, candidate.frequency);
                        break;
                    case 'N':
                        s.data(right(row)).text("NDB");
                        s.data(left(row)).format("%s %.1f", ident, candidate.frequency);
                        break;
                    case 'W':
                        s.data(right(row)).text("INT");
                        break;
                    default:
                        // An unlisted kind is shown by its bare letter.
                        s.data(right(row)).format("%c", candidate.icao[0]);
                        break;
                }
                break;
        }
        // The distance goes in the label line of the next row, directly beneath its station.
        // Fractions are dropped: 12.9 shows as 12 NM.
        s.label(left(row + 1)).format("  %d NM   ", nav::truncateToInt(candidate.distance));
    }
    s.data(left(6)).text("<RETURN").colour(kWhite);
}

// Left keys 1 to 5 choose a station, left key 6 returns, and right keys do nothing.
void AirbusFMC::multiplesPageKey(int key) {
    logLine("LSK%d pressed on MULTIPLE page", key);
    if (key < fmc::k6L) {
        // Key codes count from 0 on the left side, so the code is the row offset: with the top at
        // 5, the third key (code 2) picks candidate 7. The 64-bit sum cannot overflow.
        const int64_t j = int64_t{multiplesTop > 0 ? multiplesTop : 0} + key;
        // Both limits of the drawing apply here too, so a key beside an empty row is ignored.
        if (j < candidateCount && j < nav::kMaxCandidates) {
            logLine("Trigger action %d on Multiple #%d", searchPurpose, static_cast<int>(j));
            useCandidate(searchPurpose, candidates[j].icao);
            clearScratchpad();
        }
        return;
    }
    if (key != fmc::k6L) {
        return;
    }
    // Back to the page that started the search.
    switch (searchPurpose) {
        case kInsertSearch:
        case kPlaceBearingDistanceSearch:
            showPage(kFlightPlanPage);
            break;
        case kDirectToSearch:
            showPage(kDirectToPage);
            break;
        case kVorDataSearch:
        case kNdbDataSearch:
            showPage(kDataIndexPage);
            break;
        // The VOR and ADF receiver searches end here, as does any purpose not listed above.
        default:
            showPage(kRadioNavPage);
            break;
    }
}

}  // namespace airbus
