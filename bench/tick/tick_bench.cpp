// One tick of a gauge: the callback with simulation time moved on (FMC update and the page
// send), with the link connected to a local listener and the simulator stand-in answering
// in-process. In steady state the page is unchanged; with a stalled server every tick has a
// changed page to hand over while the link's buffers are full. Reports the time per tick and
// the heap allocations per tick, counted by replacing the global allocation functions.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>

#include "bench/support/latencies.h"
#include "fmc/fmc.h"
#include "fmc/fmc_lock.h"
#include "gauge/log.h"
#include "gauge/module.h"
#include "gauge/module_state.h"
#include "sim/simulator.h"
#include "tests/gauge/loopback_server.h"
#include "tests/support/allocation_hook.h"

namespace {

using testsupport::allocations;
using Clock = std::chrono::steady_clock;

constexpr double kFrameSeconds = 1.0 / 18.0;
// The receive buffer of a server that stops reading.
constexpr int kStalledReceiveBuffer = 4096;

// A gauge connected to a loopback server, its start page delivered and its first plan sync
// done. Null error() when ready.
class Rig {
  public:
    Rig(gauge::GaugeHeader& header, const char* startPage, int receiveBuffer = 0)
        : header(header), server(receiveBuffer) {
        if (!server.ok()) {
            problem = "no loopback listener";
            return;
        }
        simulator.install();
        gauge::debugLogging = false;
        gauge::linkPort = server.boundPort();
        gauge::gaugeState(gauge::Look::Airbus) = gauge::GaugeState{};
        gauge::gaugeState(gauge::Look::Boeing) = gauge::GaugeState{};
        tick();
        gauge::debugLogging = false;  // the start read the registry
        std::string page;
        bool delivered = server.accept(10000);
        for (int i = 0; delivered && i < 400 && page.rfind(startPage, 0) != 0; ++i) {
            tick();
            server.receive(page, 25);
        }
        if (page.rfind(startPage, 0) != 0) {
            problem = "the start page did not arrive";
            return;
        }
        for (int i = 0; i < 100; ++i) {
            tick();  // settle: first plan sync, first radio ident reads
        }
    }
    ~Rig() {
        header.callback(&header, gauge::kDisconnect, 0);
        simulator.uninstall();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    const char* error() const { return problem; }

    void tick() {
        simulator.advanceTime(kFrameSeconds);
        header.callback(&header, gauge::kPreUpdate, 0);
    }

  private:
    gauge::GaugeHeader& header;
    gaugetest::LoopbackServer server;
    sim::Simulator simulator;
    const char* problem = nullptr;
};

// The counter must see this program's allocations, or a zero would mean nothing.
bool countingWorks() {
    testsupport::counting = true;
    uint64_t probe = allocations.load();
    auto* sample = new std::string(64, 'x');
    benchmark::DoNotOptimize(sample);
    delete sample;
    testsupport::counting = false;
    return allocations.load() != probe;
}

void reportAllocations(benchmark::State& state, uint64_t made, int64_t ticks) {
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(made) / static_cast<double>(ticks));
    state.counters["allocs_total"] = benchmark::Counter(static_cast<double>(made));
}

// The rig is ready and allocations are counted; else the benchmark is skipped with the reason.
bool ready(benchmark::State& state, const Rig& rig) {
    if (rig.error() != nullptr) {
        state.SkipWithError(rig.error());
        return false;
    }
    if (!countingWorks()) {
        state.SkipWithError("allocation counter not in use");
        return false;
    }
    return true;
}

void steadyTick(benchmark::State& state, gauge::GaugeHeader& header, const char* startPage) {
    Rig rig(header, startPage);
    if (!ready(state, rig)) {
        return;
    }
    testsupport::counting = true;
    uint64_t before = allocations.load();
    int64_t ticks = 0;
    for (auto _ : state) {
        rig.tick();
        ++ticks;
    }
    testsupport::counting = false;
    reportAllocations(state, allocations.load() - before, ticks);
}

void BM_AirbusMenuTick(benchmark::State& state) {
    steadyTick(state, gauge::airbusGaugeHeader, "PAGE:MENU:SELECT DESIRED SYSTEM:");
}
void BM_BoeingInitRefTick(benchmark::State& state) {
    steadyTick(state, gauge::boeingGaugeHeader, "PAGE:INIT/REF INDEX:1/1:");
}

// The server has stopped reading and its 4 KiB receive buffer and the link's send buffer are
// full; before each tick a key changes the scratchpad, so every tick queues a new page. The
// tick must not wait on the socket: its time is taken alone, for the median and the 99th
// percentile.
void BM_AirbusTickServerStalled(benchmark::State& state) {
    Rig rig(gauge::airbusGaugeHeader, "PAGE:MENU:SELECT DESIRED SYSTEM:", kStalledReceiveBuffer);
    if (!ready(state, rig)) {
        return;
    }
    {
        // The DATA index page shows the scratchpad (MENU shows its message over it).
        std::lock_guard<std::mutex> lock(fmc::fmcLock());
        gauge::activeFmc->currentPage = fmc::kDataIndexPage;
    }
    bool typed = false;
    auto keyPress = [&typed] {
        std::lock_guard<std::mutex> lock(fmc::fmcLock());
        if (typed) {
            gauge::activeFmc->removeLastCharacter();
        } else {
            gauge::activeFmc->typeCharacter('X');
        }
        typed = !typed;
    };
    // Some 3000 changed pages: far more than the server's and the link's buffers take.
    for (int i = 0; i < 3000; ++i) {
        keyPress();
        rig.tick();
    }
    benchsupport::Latencies latencies(static_cast<std::size_t>(state.max_iterations));
    uint64_t made = 0;
    int64_t ticks = 0;
    for (auto _ : state) {
        keyPress();
        testsupport::counting = true;
        uint64_t before = allocations.load();
        Clock::time_point start = Clock::now();
        rig.tick();
        auto took = Clock::now() - start;
        made += allocations.load() - before;
        testsupport::counting = false;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        latencies.add(std::chrono::duration_cast<std::chrono::nanoseconds>(took));
        ++ticks;
    }
    latencies.report(state);
    reportAllocations(state, made, ticks);
}

BENCHMARK(BM_AirbusMenuTick)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK(BM_BoeingInitRefTick)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK(BM_AirbusTickServerStalled)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
