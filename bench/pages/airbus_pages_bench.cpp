// A steady tick (update and the unchanged page) on every Airbus page, with a 100-waypoint plan.
#include "bench/support/gauge_ticker.h"

namespace {

using benchsupport::PageSteps;

constexpr const char* kMenu = "PAGE:MENU:SELECT DESIRED SYSTEM:";

void BM_AirbusPage(benchmark::State& state, PageSteps steps) {
    benchsupport::pageTick(state, gauge::Look::Airbus, kMenu, steps);
}

BENCHMARK_CAPTURE(BM_AirbusPage, menu, PageSteps{})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AirbusPage, data, PageSteps{{"btnA_DATA"}, {"PAGE:DATA:"}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
