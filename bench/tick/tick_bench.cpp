// One tick of a gauge: the callback with simulation time moved on (FMC update and the page
// send), with the link connected to a local listener and the simulator stand-in answering
// in-process. In steady state the page is unchanged; with a stalled server every tick has a
// changed page to hand over while the link's buffers are full. Reports the time per tick and
// the heap allocations per tick, counted by replacing the global allocation functions.
#include <chrono>
#include <mutex>

#include "bench/support/gauge_ticker.h"
#include "fmc/fmc.h"
#include "fmc/fmc_lock.h"

namespace {

using benchsupport::GaugeTicker;
using Clock = std::chrono::steady_clock;

// The receive buffer of a server that stops reading.
constexpr int kStalledReceiveBuffer = 4096;
constexpr const char* kAirbusStart = "PAGE:MENU:SELECT DESIRED SYSTEM:";

void steadyTick(benchmark::State& state, module::Look look, const char* startPage) {
    GaugeTicker ticker(look, 0);
    if (!ticker.start(startPage)) {
        state.SkipWithError("the start page did not arrive");
        return;
    }
    ticker.measure(state);
}

void BM_AirbusMenuTick(benchmark::State& state) {
    steadyTick(state, module::Look::Airbus, kAirbusStart);
}
void BM_BoeingInitRefTick(benchmark::State& state) {
    steadyTick(state, module::Look::Boeing, "PAGE:INIT/REF INDEX:1/1:");
}

// The server has stopped reading and its 4 KiB receive buffer and the link's send buffer are
// full; before each tick a key changes the scratchpad, so every tick queues a new page. The
// tick must not wait on the socket: its time is taken alone, for the median and the 99th
// percentile.
void BM_AirbusTickServerStalled(benchmark::State& state) {
    GaugeTicker rig(module::Look::Airbus, 0, kStalledReceiveBuffer);
    if (!rig.start(kAirbusStart)) {
        state.SkipWithError("the start page did not arrive");
        return;
    }
    rig.settle();
    if (!GaugeTicker::countingWorks()) {
        state.SkipWithError("allocation counter not in use");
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
        uint64_t before = testsupport::allocations.load();
        Clock::time_point start = Clock::now();
        rig.tick();
        auto took = Clock::now() - start;
        made += testsupport::allocations.load() - before;
        testsupport::counting = false;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        latencies.add(std::chrono::duration_cast<std::chrono::nanoseconds>(took));
        ++ticks;
    }
    latencies.report(state);
    GaugeTicker::reportAllocations(state, made, ticks);
}

BENCHMARK(BM_AirbusMenuTick)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK(BM_BoeingInitRefTick)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK(BM_AirbusTickServerStalled)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
