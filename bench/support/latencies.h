// Per-iteration times of a benchmark, for its median and tail, which Google Benchmark's mean
// hides. Room is made before timing starts, so adding a sample never allocates.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

namespace benchsupport {

class Latencies {
  public:
    explicit Latencies(std::size_t expected) { samples.reserve(expected); }

    void add(std::chrono::nanoseconds sample) {
        if (samples.size() < samples.capacity()) {
            samples.push_back(static_cast<double>(sample.count()) / 1000.0);
        }
    }

    // Sets the counters median_us and p99_us (and max_us) of the state.
    void report(benchmark::State& state) {
        if (samples.empty()) {
            return;
        }
        std::sort(samples.begin(), samples.end());
        state.counters["median_us"] = benchmark::Counter(at(0.50));
        state.counters["p99_us"] = benchmark::Counter(at(0.99));
        state.counters["max_us"] = benchmark::Counter(samples.back());
    }

  private:
    double at(double fraction) const {
        std::size_t i = static_cast<std::size_t>(fraction * static_cast<double>(samples.size()));
        return samples[std::min(i, samples.size() - 1)];
    }

    std::vector<double> samples;  // microseconds
};

}  // namespace benchsupport
