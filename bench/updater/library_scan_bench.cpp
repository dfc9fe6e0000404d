// Scanning a library of 2 000 aircraft folders with 4 variations each (target: under 1 s).
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "updater/library.h"
#include "updater/log.h"
#include "updater/simulator.h"

namespace {

namespace fs = std::filesystem;

// With kVariations this makes 2000 * 4 = 8000 entries, the number BM_ScanLibrary() checks for;
// changing either constant changes the generated tree and the check together.
constexpr int kAircraft = 2000;
constexpr int kVariations = 4;

// The parent folders are made first because ofstream does not create them. Binary mode keeps each
// \r\n as written; text mode on Windows would turn it into \r\r\n.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Aircraft as a Windows copy has them: Aircraft.cfg, a Panel folder, a second panel that is an
// alias, and one of the variations on it.
struct GeneratedTree {
    fs::path root;
    // Goes up by three for each aircraft (Aircraft.cfg, Panel.cfg and the alias panel.cfg), so
    // 6000 for 2000 aircraft; reported beside the files read per scan.
    int configFiles = 0;

    GeneratedTree() {
        std::random_device rd;
        // The random number keeps the tree apart from one left by another run.
        root = fs::temp_directory_path() / ("tavisk-bench-" + std::to_string(rd()));
        const char* categories[] = {"Airplanes", "Rotorcraft"};
        for (int a = 0; a < kAircraft; ++a) {
            fs::path folder =
                root / "SimObjects" / categories[a % 2] / ("Aircraft_" + std::to_string(a));
            std::string cfg = "[General]\r\natc_type=BENCH\r\n\r\n";
            for (int v = 0; v < kVariations; ++v) {
                // Variations 0 to 2 leave panel empty and variation 3 names panel 1, the alias
                // folder written below. Aircraft 45 gets "Maker 5", since 45 % 40 = 5, so 40
                // makers are shared by all the aircraft.
                cfg += "[fltsim." + std::to_string(v) + "]\r\ntitle=Bench " + std::to_string(a) +
                       " " + std::to_string(v) + "\r\nsim=bench\r\nmodel=\r\n" +
                       (v == 3 ? "panel=1 // alias\r\n" : "panel=\r\n") +
                       "texture=" + std::to_string(v) + "\r\nui_manufacturer=Maker " +
                       std::to_string(a % 40) + "\r\nui_type=Type " + std::to_string(a) +
                       "\r\nui_variation=Livery " + std::to_string(v) + "\r\natc_id=N" +
                       std::to_string(a) + "\r\n\r\n";
            }
            // These sections describe no variation; they add bulk that a reader of the file has to
            // get past.
            for (int k = 0; k < 30; ++k) {
                cfg += "[contact_points." + std::to_string(k) + "]\r\npoint=1,2,3\r\n";
            }
            write(folder / "Aircraft.cfg", cfg);
            std::string panel = "[Window Titles]\r\nWindow00=Main\r\n\r\n[Window00]\r\n";
            for (int g = 0; g < 40; ++g) {
                panel += "gauge" + std::to_string(g) + "=Bench!G, 0,0,10,10\r\n";
            }
            write(folder / "Panel" / "Panel.cfg", panel);
            write(folder / "panel.1" / "panel.cfg",
                  "[fltsim]\r\nalias=Aircraft_" + std::to_string(a) + "\\Panel\r\n");
            configFiles += 3;
        }
    }
    ~GeneratedTree() {
        // The error_code overload reports a failed removal without throwing; an exception leaving
        // a destructor would end the program.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

std::atomic<long> logLines{0};
// Takes the log lines without writing them, so the measured time holds no output cost.
void countLog(const char*) {
    ++logLines;
}

void BM_ScanLibrary(benchmark::State& state) {
    // Google Benchmark may call this function several times while it settles the iteration count.
    // Being static, the tree is built once, outside the timed loop, and removed at program exit.
    static GeneratedTree tree;
    updater::setLogSink(countLog);
    std::vector<updater::AircraftEntry> entries;
    entries.reserve(updater::kInitialLibraryCapacity);
    unsigned long long readsPerScan = 0;
    for (auto _ : state) {
        // The counter keeps running between scans, so the difference is taken around each one; the
        // value of the last scan is reported.
        unsigned long long before = platform::ProfileFile::filesRead();
        updater::scanAircraft(updater::kKindP3d, tree.root.string(), entries);
        readsPerScan = platform::ProfileFile::filesRead() - before;
        benchmark::DoNotOptimize(entries.data());
    }
    updater::setLogSink(nullptr);
    // One vector serves every iteration, so the check also needs each scan to replace the
    // contents: if scans appended, two of them would leave 16000 entries.
    if (entries.size() != static_cast<size_t>(kAircraft * kVariations)) {
        state.SkipWithError("the scan did not find every variation");
    }
    state.counters["entries"] = static_cast<double>(entries.size());
    state.counters["files_read_per_scan"] = static_cast<double>(readsPerScan);
    state.counters["config_files"] = tree.configFiles;
}
BENCHMARK(BM_ScanLibrary)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
