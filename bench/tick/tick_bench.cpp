// One tick of a gauge in steady state: the callback with simulation time moved on (FMC update
// and the page send, which finds the page unchanged), with the link connected to a local
// listener and the simulator stand-in answering in-process. Reports the time per tick and the
// heap allocations per tick, counted by replacing the global allocation functions.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "gauge/log.h"
#include "gauge/module.h"
#include "gauge/module_state.h"
#include "sim/simulator.h"
#include "tests/gauge/loopback_server.h"
#include "tests/support/allocation_hook.h"

namespace {

using testsupport::allocations;

constexpr double kFrameSeconds = 1.0 / 18.0;

void tickBenchmark(benchmark::State& state, gauge::GaugeHeader& header, const char* startPage) {
    gaugetest::LoopbackServer server;
    if (!server.ok()) {
        state.SkipWithError("no loopback listener");
        return;
    }
    sim::Simulator simulator;
    simulator.install();
    gauge::debugLogging = false;
    gauge::linkPort = server.boundPort();
    gauge::gaugeState(gauge::Look::Airbus) = gauge::GaugeState{};
    gauge::gaugeState(gauge::Look::Boeing) = gauge::GaugeState{};

    auto tick = [&] {
        simulator.advanceTime(kFrameSeconds);
        header.callback(&header, gauge::kPreUpdate, 0);
    };

    // Connected and the start page delivered: from here on the page does not change.
    tick();
    gauge::debugLogging = false;  // the start read the registry
    std::string page;
    bool delivered = server.accept(10000);
    for (int i = 0; delivered && i < 400 && page.rfind(startPage, 0) != 0; ++i) {
        tick();
        server.receive(page, 25);
    }
    if (page.rfind(startPage, 0) != 0) {
        state.SkipWithError("the start page did not arrive");
    } else {
        for (int i = 0; i < 100; ++i) {
            tick();  // settle: first plan sync, first radio ident reads
        }
        // The counter must see this program's allocations, or a zero would mean nothing.
        testsupport::counting = true;
        uint64_t probe = allocations.load();
        auto* sample = new std::string(64, 'x');
        benchmark::DoNotOptimize(sample);
        delete sample;
        if (allocations.load() == probe) {
            state.SkipWithError("allocation counter not in use");
        }
        uint64_t before = allocations.load();
        int64_t ticks = 0;
        for (auto _ : state) {
            tick();
            ++ticks;
        }
        uint64_t made = allocations.load() - before;
        state.counters["allocs_per_tick"] =
            benchmark::Counter(static_cast<double>(made) / static_cast<double>(ticks));
        state.counters["allocs_total"] = benchmark::Counter(static_cast<double>(made));
    }
    header.callback(&header, gauge::kDisconnect, 0);
    simulator.uninstall();
}

void BM_AirbusMenuTick(benchmark::State& state) {
    tickBenchmark(state, gauge::airbusGaugeHeader, "PAGE:MENU:SELECT DESIRED SYSTEM:");
}
void BM_BoeingInitRefTick(benchmark::State& state) {
    tickBenchmark(state, gauge::boeingGaugeHeader, "PAGE:INIT/REF INDEX:1/1:");
}

BENCHMARK(BM_AirbusMenuTick)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK(BM_BoeingInitRefTick)->Unit(benchmark::kMicrosecond)->Repetitions(7);

}  // namespace

BENCHMARK_MAIN();
