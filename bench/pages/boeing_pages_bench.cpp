// A steady tick (update and the unchanged page) on every Boeing page, with a 100-waypoint plan
// (KSEA, P0001 .. P0098, KPDX, active on P0001).
#include "bench/support/gauge_ticker.h"

namespace {

using benchsupport::PageSteps;

// Registers a benchmark for each Boeing page, with the key messages that lead to it and the page
// prefix expected after each key. pageTick sends a key and ticks the gauge until a page with the
// matching prefix arrives, then goes on to the next; the timed ticks start after the last one. The
// prefixes thus check the route as well as its end: if an expected page does not come, the run
// stops with an error. Each run has a GaugeTicker of its own and starts from the index page.
constexpr const char* kInitRef = "PAGE:INIT/REF INDEX:1/1:";

void BM_BoeingPage(benchmark::State& state, PageSteps steps) {
    benchsupport::pageTick(state, module::Look::Boeing, kInitRef, steps);
}

// Keys and pages to the airport page of KSEA, from DATA.
PageSteps toAirport(std::vector<std::string> keys, std::vector<std::string> pages) {
    // Each letter waits for the scratchpad to show it before the next is sent. The colon after the
    // text closes the field, so "K:" cannot match a page that already shows "KS".
    PageSteps steps{{"btnB_rsk1", "btnB_K", "btnB_S", "btnB_E", "btnB_A", "btnB_lsk1"},
                    {"PAGE:DATA:1/1:", "PAGE:DATA:1/1:K:", "PAGE:DATA:1/1:KS:",
                     "PAGE:DATA:1/1:KSE:", "PAGE:DATA:1/1:KSEA:", "PAGE:KSEA AIRPORT:1/1:"}};
    // Keys and prefixes are paired by index, so both lists must grow by the same number of
    // entries.
    steps.keys.insert(steps.keys.end(), keys.begin(), keys.end());
    steps.prefixes.insert(steps.prefixes.end(), pages.begin(), pages.end());
    return steps;
}

// With no keys, the page timed is the start page itself.
BENCHMARK_CAPTURE(BM_BoeingPage, init_ref_index, PageSteps{})->Unit(benchmark::kMicrosecond);
// The commas inside the braces do not split the steps: BENCHMARK_CAPTURE takes everything after
// the name as variadic arguments.
BENCHMARK_CAPTURE(BM_BoeingPage, ident, PageSteps{{"btnB_lsk1"}, {"PAGE:IDENT:1/1:"}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BoeingPage, pos_init, PageSteps{{"btnB_initref"}, {"PAGE:POS INIT:1/1:"}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BoeingPage, perf_init, PageSteps{{"btnB_lsk3"}, {"PAGE:PERF INIT:1/1:"}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BoeingPage, legs,
                  PageSteps{{"btnB_legs"}, {"PAGE:ACT RTE   LEGS:1/20::!P0001:P0002:"}})
    ->Unit(benchmark::kMicrosecond);
// Page 1 starts at P0001 and page 2 at P0006, five legs to a page; the 99 waypoints after KSEA
// fill 20 pages.
BENCHMARK_CAPTURE(BM_BoeingPage, legs_sub_page_2,
                  PageSteps{
                      {"btnB_legs", "btnB_next"},
                      {"PAGE:ACT RTE   LEGS:1/20::!P0001:", "PAGE:ACT RTE   LEGS:2/20::P0006:"}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BoeingPage, rte, PageSteps{{"btnB_rte"}, {"PAGE:RTE:1/21::KSEA:"}})
    ->Unit(benchmark::kMicrosecond);
// The page number in the second prefix matters: "PAGE:RTE:" alone would also match a late copy of
// page 1.
BENCHMARK_CAPTURE(BM_BoeingPage, rte_sub_page_2,
                  PageSteps{{"btnB_rte", "btnB_next"},
                            {"PAGE:RTE:1/21::KSEA:", "PAGE:RTE:2/21::DIRECT:"}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BoeingPage, waypoint,
                  PageSteps{
                      {"btnB_rte", "btnB_next", "btnB_rsk1"},
                      {"PAGE:RTE:1/21::KSEA:", "PAGE:RTE:2/21::DIRECT:", "PAGE:WPT P0001:1/1:"}})
    ->Unit(benchmark::kMicrosecond);
// TWN has more than one match, so the line key brings up the selection page instead of filling the
// leg.
BENCHMARK_CAPTURE(BM_BoeingPage, select_desired_wpt,
                  PageSteps{{"btnB_legs", "btnB_T", "btnB_W", "btnB_N", "btnB_lsk2"},
                            {"PAGE:ACT RTE   LEGS:1/20::!P0001:", "PAGE:ACT RTE   LEGS:1/20:T:",
                             "PAGE:ACT RTE   LEGS:1/20:TW:", "PAGE:ACT RTE   LEGS:1/20:TWN:",
                             "PAGE:SELECT DESIRED WPT:1/1:TWN:"}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BoeingPage, dep_arr_index,
                  PageSteps{{"btnB_deparr"}, {"PAGE:DEP/ARR INDEX:1/1:"}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BoeingPage, departures,
                  PageSteps{{"btnB_deparr", "btnB_lsk1"},
                            {"PAGE:DEP/ARR INDEX:1/1:", "PAGE:KSEA DEPARTURES:1/2:"}})
    ->Unit(benchmark::kMicrosecond);
// RTE first: its DEST shows once the destination's details are in, which ARRIVALS lists.
BENCHMARK_CAPTURE(BM_BoeingPage, arrivals,
                  PageSteps{{"btnB_rte", "btnB_deparr", "btnB_rsk2"},
                            {"PAGE:RTE:1/21::KSEA:-----:-----:<ROUTE:::KPDX:",
                             "PAGE:DEP/ARR INDEX:1/1:", "PAGE:KPDX ARRIVALS:1/2:"}})
    ->Unit(benchmark::kMicrosecond);
// The space before PROGRESS is part of the title and must stay for the prefix to match.
BENCHMARK_CAPTURE(BM_BoeingPage, progress,
                  PageSteps{{"btnB_prog"}, {"PAGE: PROGRESS:1/1::KSEA:P0001:"}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BoeingPage, data, PageSteps{{"btnB_rsk1"}, {"PAGE:DATA:1/1:"}})
    ->Unit(benchmark::kMicrosecond);
// Same typing as for an airport, but lsk2 looks the identifier up as a navaid.
BENCHMARK_CAPTURE(BM_BoeingPage, navaid,
                  PageSteps{{"btnB_rsk1", "btnB_S", "btnB_E", "btnB_A", "btnB_lsk2"},
                            {"PAGE:DATA:1/1:", "PAGE:DATA:1/1:S:", "PAGE:DATA:1/1:SE:",
                             "PAGE:DATA:1/1:SEA:", "PAGE:SEA VOR:1/1:"}})
    ->Unit(benchmark::kMicrosecond);
// Empty lists stop at the airport page; the next two cases add one more key to this route.
BENCHMARK_CAPTURE(BM_BoeingPage, airport, toAirport({}, {}))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BoeingPage, runways, toAirport({"btnB_lsk5"}, {"PAGE:KSEA RUNWAYS:1/2:"}))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BoeingPage, coms, toAirport({"btnB_rsk5"}, {"PAGE:KSEA COMS:1/2:"}))
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
