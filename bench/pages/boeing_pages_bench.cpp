// A steady tick (update and the unchanged page) on every Boeing page, with a 100-waypoint plan.
#include "bench/support/gauge_ticker.h"

namespace {

using benchsupport::PageSteps;

constexpr const char* kInitRef = "PAGE:INIT/REF INDEX:1/1:";

void BM_BoeingPage(benchmark::State& state, PageSteps steps) {
    benchsupport::pageTick(state, gauge::Look::Boeing, kInitRef, steps);
}

BENCHMARK_CAPTURE(BM_BoeingPage, init_ref_index, PageSteps{})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BoeingPage, data, PageSteps{{"btnB_rsk1"}, {"PAGE:DATA:1/1:"}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
