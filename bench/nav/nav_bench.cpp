// The flight plan sync against the stand-in's GPS module, and one FMC tick with a sync due.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "airbus/airbus_fmc.h"
#include "bench/support/plan.h"
#include "gauge/log.h"
#include "sim/gps/gps_stand_in.h"
#include "sim/simulator.h"
#include "tests/support/build_paths.h"

namespace {

// The stand-in simulator with a plan of n waypoints (an airport at each end, user points between).
struct Stand {
    explicit Stand(int n) {
        auto model = std::make_unique<sim::GpsStandIn>(buildpaths::inSource("sim/data"));
        gps = model.get();
        simulator = std::make_unique<sim::Simulator>(std::move(model));
        simulator->install();
        benchsupport::loadUserPointPlan(*gps, n);
        simulator->setSimTime(100.0);
        simulator->setPosition(47.449, -122.309);
        gauge::debugLogging = false;  // the log lines would be timed and flood the report
    }
    ~Stand() { simulator->uninstall(); }
    sim::GpsStandIn* gps = nullptr;
    std::unique_ptr<sim::Simulator> simulator;
};

void BM_SyncFlightPlan(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Stand stand(n);
    airbus::AirbusFMC fmc;
    fmc.syncFlightPlan();  // the departure and arrival requests of the first sync are out of the
                           // way
    fmc.activity = 0;
    for (auto _ : state) {
        fmc.syncFlightPlan();
        benchmark::DoNotOptimize(fmc.planWaypoints);
    }
    if (fmc.planCount != static_cast<uint32_t>(n) || !fmc.planActive) {
        state.SkipWithError("the plan was not mirrored");
    }
    state.SetComplexityN(n);
    state.counters["per_waypoint"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_SyncFlightPlan)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// One update of the Airbus FMC on its F-PLN page with a 100-waypoint sync due at every tick.
void BM_TickWithSyncDue(benchmark::State& state) {
    Stand stand(100);
    airbus::AirbusFMC fmc;
    fmc.currentPage = airbus::kFlightPlanPage;
    double now = 100.0;
    stand.simulator->setSimTime(now);
    fmc.update();  // first sync and its requests
    for (int i = 0; i < 20; ++i) {
        stand.simulator->advanceTime(0.1);
        fmc.update();
    }
    now = stand.simulator->simTime();
    for (auto _ : state) {
        // Moving the clock is a store under the stand-in's lock: left in the timing.
        now += 0.6;
        stand.simulator->setSimTime(now);
        fmc.update();
    }
    if (fmc.lastPlanSync != now || fmc.planCount != 100) {
        state.SkipWithError("the sync did not run at every tick");
    }
}
BENCHMARK(BM_TickWithSyncDue)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
