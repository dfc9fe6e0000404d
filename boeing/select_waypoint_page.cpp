// SELECT DESIRED WPT page: the facilities that share a searched identifier, five per sub-page,
// with kind, frequency and distance; a row key hands the chosen one to the search's purpose.
#include <cstring>

#include "boeing/boeing_fmc.h"
#include "gauge/log.h"
#include "nav/convert.h"

namespace boeing {

using fmc::kListRows;
using fmc::left;
using fmc::right;

void BoeingFMC::renderSelectWaypoint() {
    fmc::Screen s = screen();
    s.title("SELECT DESIRED WPT");
    int64_t count = candidateCount < 0                     ? 0
                    : candidateCount < nav::kMaxCandidates ? candidateCount
                                                           : nav::kMaxCandidates;
    pageCount = listPageCount(count);
    int64_t top = listFirst(pageIndex);
    multiplesTop = topField(top);
    for (int64_t i = top, end = listEnd(top, count); i < end; ++i) {
        const nav::Candidate& c = candidates[i];
        int row = static_cast<int>(i - top) + 1;
        s.label(left(row)).text(nav::icaoIdent(c.icao));
        switch (c.icao[0]) {
            case 'N':
                s.data(left(row)).format("%.1f", c.frequency);
                s.label(right(row)).text("NDB");
                break;
            case 'V':
                s.data(left(row)).format("%.3f", c.frequency);
                s.label(right(row)).text("VOR");
                break;
            case 'W':
                s.data(left(row)).text("---");
                s.label(right(row)).text("INT");
                break;
            default:
                s.label(right(row)).format("%c", c.icao[0]);
                break;
        }
        s.data(right(row)).format("%d NM", nav::truncateToInt(c.distance));
    }
    s.data(left(6)).text("<RETURN");
}

void BoeingFMC::selectWaypointPageKey(int key) {
    int row = fmc::rowOf(key) - 1;
    logLine("Multiple selected = %d", row);
    if (row < kListRows) {
        // Both keys of a row choose its candidate.
        int64_t i = int64_t{multiplesTop} + row;
        if (i >= 0 && i < candidateCount && i < nav::kMaxCandidates) {
            useCandidate(searchPurpose, candidates[i].icao);
            pageIndex = returnPageIndex;
            clearScratchpad();
        }
        return;
    }
    if (key != fmc::k6L) {
        return;
    }
    // The data page lookups go back to DATA; every other search back to where it started, also
    // a direct-to search, which has no page of its own in this look.
    if (searchPurpose == kVorDataSearch || searchPurpose == kNdbDataSearch) {
        showPage(kDataIndexPage);
    } else {
        showPage(returnPage);
        pageIndex = returnPageIndex;
    }
}

}  // namespace boeing
