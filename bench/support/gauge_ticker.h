// The gauge as the simulator runs it, for the tick benchmarks: the real gauge callback against
// the simulator stand-in (embedded navigation data and a plan of a chosen length), its link
// connected to a loopback listener that stands in for the phone server. Keys go in as the server
// sends them; the timed loop counts heap allocations by replacing the global allocation
// functions, so exactly one source file of a benchmark program includes this header.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/latencies.h"
#include "bench/support/plan.h"
#include "gauge/log.h"
#include "gauge/module_state.h"
#include "module/module.h"
#include "sim/gps/gps_stand_in.h"
#include "sim/simulator.h"
#include "tests/module/loopback_server.h"
#include "tests/support/allocation_hook.h"
#include "tests/support/build_paths.h"

namespace benchsupport {

constexpr double kFrameSeconds = 1.0 / 18.0;

class GaugeTicker {
  public:
    // A plan of `waypoints` entries (KSEA, user points, KPDX), active leg 1; 0: no plan. A
    // receive buffer other than 0 is the server's (a small one for a server that stops reading).
    GaugeTicker(module::Look look, int waypoints, int receiveBuffer = 0)
        : header(look == module::Look::Airbus ? module::airbusGaugeHeader
                                              : module::boeingGaugeHeader),
          server(receiveBuffer) {
        auto model = std::make_unique<sim::GpsStandIn>(buildpaths::inSource("sim/data"));
        gps = model.get();
        simulator = std::make_unique<sim::Simulator>(std::move(model));
        simulator->install();
        if (waypoints >= 2) {
            loadUserPointPlan(*gps, waypoints);
        }
        simulator->setSimTime(100.0);
        simulator->setPosition(47.449, -122.309);
        gauge::debugLogging = false;
        module::linkPort = server.boundPort();
        module::gaugeState(module::Look::Airbus) = module::GaugeState{};
        module::gaugeState(module::Look::Boeing) = module::GaugeState{};
    }
    ~GaugeTicker() {
        header.callback(&header, gauge::kDisconnect, 0);
        simulator->uninstall();
    }
    GaugeTicker(const GaugeTicker&) = delete;
    GaugeTicker& operator=(const GaugeTicker&) = delete;

    void tick() {
        simulator->advanceTime(kFrameSeconds);
        header.callback(&header, gauge::kPreUpdate, 0);
    }

    // Connects the link and waits for a first page that begins with prefix.
    bool start(const std::string& prefix) {
        if (!server.ok()) {
            return false;
        }
        tick();
        gauge::debugLogging = false;  // the start read the registry
        return server.accept(10000) && reach(prefix);
    }

    // Ticks until a page message that begins with prefix has arrived.
    bool reach(const std::string& prefix) {
        for (int i = 0; i < 400; ++i) {
            tick();
            while (server.receive(page, 5)) {
                if (page.rfind(prefix, 0) == 0) {
                    return true;
                }
            }
        }
        return false;
    }

    // A key message as the server sends it ("btnA_FPLN").
    bool key(const std::string& text) { return server.send(text); }

    // Lets the first plan syncs and radio identifier reads pass.
    void settle() {
        for (int i = 0; i < 100; ++i) {
            tick();
        }
    }

    // Settles, then times one steady tick per iteration. Reports the median and 99th percentile
    // of single ticks (a plan sync falls on every ninth tick, so the mean alone hides both the
    // usual and the worst tick) and the heap allocations made by the ticks.
    void measure(benchmark::State& state) {
        settle();
        if (!countingWorks()) {
            state.SkipWithError("allocation counter not in use");
            return;
        }
        Latencies latencies(kMaxSamples);
        testsupport::counting = true;
        uint64_t before = testsupport::allocations.load();
        int64_t ticks = 0;
        for (auto _ : state) {
            auto begin = std::chrono::steady_clock::now();
            tick();
            latencies.add(std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now() - begin));
            ++ticks;
        }
        testsupport::counting = false;
        reportAllocations(state, testsupport::allocations.load() - before, ticks);
        latencies.report(state);
    }

    // The allocation counter sees this program's allocations, or a zero would mean nothing.
    static bool countingWorks() {
        testsupport::counting = true;
        uint64_t probe = testsupport::allocations.load();
        auto* sample = new std::string(64, 'x');
        benchmark::DoNotOptimize(sample);
        delete sample;
        testsupport::counting = false;
        return testsupport::allocations.load() != probe;
    }

    static void reportAllocations(benchmark::State& state, uint64_t made, int64_t ticks) {
        state.counters["allocs_per_tick"] =
            benchmark::Counter(static_cast<double>(made) / static_cast<double>(ticks));
    }

    // The page message received last.
    const std::string& lastPage() const { return page; }
    sim::Simulator& sim() { return *simulator; }
    sim::GpsStandIn& gpsModel() { return *gps; }

  private:
    static constexpr size_t kMaxSamples = 1u << 21;

    gauge::GaugeHeader& header;
    gaugetest::LoopbackServer server;
    sim::GpsStandIn* gps = nullptr;
    std::unique_ptr<sim::Simulator> simulator;
    std::string page;
};

// One steady tick on a page: the look started, the keys sent one by one, each followed by ticks
// until a page beginning with the next expected prefix arrived; then the timed loop.
struct PageSteps {
    std::vector<std::string> keys;      // key messages, in order
    std::vector<std::string> prefixes;  // page reached after each key
};

inline void pageTick(benchmark::State& state, module::Look look, const char* startPrefix,
                     const PageSteps& steps, int waypoints = 100) {
    GaugeTicker ticker(look, waypoints);
    if (!ticker.start(startPrefix)) {
        state.SkipWithError("the start page did not arrive");
        return;
    }
    for (size_t i = 0; i < steps.keys.size(); ++i) {
        if (!ticker.key(steps.keys[i]) ||
            !ticker.reach(i < steps.prefixes.size() ? steps.prefixes[i] : std::string("PAGE:"))) {
            state.SkipWithError(("no page after " + steps.keys[i]).c_str());
            return;
        }
    }
    ticker.measure(state);
}

}  // namespace benchsupport
