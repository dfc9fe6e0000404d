// A key to its page: the time from a key message sent by a server on loopback to the page
// message it brings, with the real gauge library loaded by the simulator stand-in as the
// simulator loads it and its panel running at the stand-in's 18 frames a second on a thread of
// its own. The gauge's port is fixed, so the benchmark listens on 127.0.0.1:3001 (run it where
// nothing else does, e.g. in a network namespace of its own). Reports the median and the 99th
// percentile.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "bench/support/latencies.h"
#include "platform/library.h"
#include "sim/panel.h"
#include "sim/simulator.h"
#include "tests/module/loopback_server.h"
#include "tests/support/build_paths.h"
#include "tests/support/page_field.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr uint16_t kGaugePort = 3001;
constexpr double kFrameSeconds = 1.0 / 18.0;

// The gauge library loaded into the stand-in, its Airbus gauge on a panel that runs frames.
class LoadedGauge {
  public:
    LoadedGauge() {
        char error[512] = "";
        library = platform::openLibrary(buildpaths::gaugeLibrary, error, sizeof error);
        if (library == nullptr) {
            problem = "cannot load the gauge library";
            return;
        }
        gauge::GaugeHeader* header = sim::bindGauge(library, simulator, "AirbusZADOveriz");
        if (header == nullptr) {
            problem = "not a gauge library";
            return;
        }
        installed = true;
        panel = sim::GaugePanel(header);
        panel.load();
        frames = std::thread([this] {
            auto next = Clock::now();
            while (!stopping) {
                simulator.advanceTime(kFrameSeconds);
                panel.frame();
                next += std::chrono::duration_cast<Clock::duration>(1s) / 18;
                std::this_thread::sleep_until(next);
            }
        });
    }
    ~LoadedGauge() {
        stopping = true;
        if (frames.joinable()) {
            frames.join();
        }
        if (installed) {
            panel.unload();
            simulator.uninstall();
        }
        if (library != nullptr) {
            platform::closeLibrary(library);
        }
    }
    LoadedGauge(const LoadedGauge&) = delete;
    LoadedGauge& operator=(const LoadedGauge&) = delete;

    const char* error() const { return problem; }

  private:
    platform::LibraryHandle library = nullptr;
    sim::Simulator simulator;
    sim::GaugePanel panel{nullptr};
    bool installed = false;
    std::atomic<bool> stopping{false};
    std::thread frames;
    const char* problem = nullptr;
};

// Reads messages until one whose scratchpad row is `row`; false when none came in time.
bool pageWithRow(gaugetest::LoopbackServer& server, const std::string& row) {
    std::string page;
    while (server.receive(page, 2000)) {
        if (testsupport::field(page, 2) == row) {
            return true;
        }
    }
    return false;
}

void BM_KeyToPageOnTheWire(benchmark::State& state) {
    gaugetest::LoopbackServer server(0, kGaugePort);
    if (!server.ok()) {
        state.SkipWithError("cannot listen on 127.0.0.1:3001 (in use?)");
        return;
    }
    LoadedGauge gauge;
    if (gauge.error() != nullptr) {
        state.SkipWithError(gauge.error());
        return;
    }
    std::string page;
    if (!server.accept(10000) || !server.receive(page, 10000)) {
        state.SkipWithError("the gauge did not connect");
        return;
    }
    // The DATA index page shows the scratchpad (MENU shows its message over it).
    if (!server.send("btnA_DATA") || !pageWithRow(server, "")) {
        state.SkipWithError("no DATA page");
        return;
    }
    benchsupport::Latencies latencies(static_cast<std::size_t>(state.max_iterations));
    bool typed = false;
    for (auto _ : state) {
        Clock::time_point sent = Clock::now();
        if (!server.send(typed ? "btnA_clear" : "btnA_X") ||
            !pageWithRow(server, typed ? "" : "X")) {
            state.SkipWithError("a key brought no page");
            break;
        }
        auto took = Clock::now() - sent;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        latencies.add(std::chrono::duration_cast<std::chrono::nanoseconds>(took));
        typed = !typed;
    }
    latencies.report(state);
}

BENCHMARK(BM_KeyToPageOnTheWire)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(5000);

}  // namespace

BENCHMARK_MAIN();
