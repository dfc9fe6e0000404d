// tavisk-sim: loads a gauge library the way the simulator does and runs one of its gauges.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "platform/library.h"
#include "platform/stop_signal.h"
#include "sim/panel.h"
#include "sim/simulator.h"

namespace {

// What the command line asked for. The text pointers refer to argv and are not copied. The
// negative defaults mean "not given": parseOptions refuses negative input for those fields, so a
// user's value cannot be mistaken for one.
struct Options {
    const char* gaugePath = nullptr;
    const char* look = nullptr;
    double seconds = -1.0;  // negative: until interrupted
    double rate = 18.0;
    double pauseAfter = -1.0;
    const char* plan = nullptr;
    double speedKt = 0.0;
    double weightLb = 150000.0;
    double fuelLb = 30000.0;
    bool sharedBlock = false;
    double sharedMode = 0.0;
    bool watch = false;
    double aircraftChanges = -1.0;  // negative: the aircraft stays
    // The looks' gauges in the order the aircraft changes go through them (one: always that).
    static constexpr size_t kMaxLooks = 8;
    const char* gauges[kMaxLooks] = {};
    // At least 1 once parseLooks has succeeded, which main relies on when it takes the next look
    // modulo this count.
    size_t looks = 0;
};

void usage(FILE* out) {
    std::fputs(
        "usage: tavisk-sim --gauge PATH --look airbus|boeing [--seconds S] [--rate HZ]\n"
        "                  [--pause-after S] [--plan FILE] [--speed KT] [--weight LB]\n"
        "                  [--fuel LB] [--shared-block MODE] [--watch] [--aircraft-changes S]\n"
        "  --gauge PATH      gauge library to load (libTaviskMobile.so / TaviskMobile.dll)\n"
        "  --look LOOK       which gauge to run: airbus (AirbusZADOveriz) or boeing "
        "(BoeingZADOveriz);\n"
        "                    a list (airbus,boeing) takes the next one at each aircraft change\n"
        "  --seconds S       run S seconds of wall-clock time (default: until interrupted)\n"
        "  --rate HZ         simulator frames per second (default 18)\n"
        "  --pause-after S   stop the simulation clock at S seconds; service events go on\n"
        "  --plan FILE       flight plan (.pln) for the GPS module\n"
        "  --speed KT        ground speed along the active leg of the plan\n"
        "  --weight LB       gross weight at the start (default 150000); falls as fuel burns\n"
        "  --fuel LB         fuel at the start (default 30000), burnt while flying: 5000 lb/h\n"
        "                    at 300 kt\n"
        "  --shared-block MODE  publish a companion gauge's block \"NUXA_SHARED_DATA\" with\n"
        "                    sharedMode MODE and report each centreWaypoint the gauge writes\n"
        "  --watch           report the radios and the runway variables as they change\n"
        "  --aircraft-changes S  change aircraft every S seconds without unloading the library:\n"
        "                    the panel disconnects, the companion block (with --shared-block)\n"
        "                    is freed and another published elsewhere, and the panel connects\n",
        out);
}

// Succeeds when strtod uses up the whole text: "18" passes, "18x" stops at the x and fails. The
// finite test turns away "nan", "inf" and overflows such as "1e999", which strtod itself accepts.
// On failure out keeps its value.
bool parseNumber(const char* text, double& out) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (*end != '\0' || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

// "airbus", "boeing" or a comma-separated list of them into the gauges' names.
bool parseLooks(const char* text, Options& options) {
    options.looks = 0;
    // For "airbus,boeing" the first pass finds the comma at 6 and stores the Airbus gauge, then at
    // moves to the b; the second pass finds no comma, stores the Boeing gauge and returns with
    // looks at 2.
    for (const char* at = text;;) {
        const char* comma = std::strchr(at, ',');
        size_t length = comma != nullptr ? static_cast<size_t>(comma - at) : std::strlen(at);
        const char* gauge = nullptr;
        // The item is not terminated at the comma, so strncmp needs the length test beside it:
        // without that "airbusx" would match too.
        if (length == 6 && std::strncmp(at, "airbus", 6) == 0) {
            gauge = "AirbusZADOveriz";
        } else if (length == 6 && std::strncmp(at, "boeing", 6) == 0) {
            gauge = "BoeingZADOveriz";
        }
        // Tested before the store, so a ninth item cannot write past the array. An empty item, as
        // in "airbus," or an empty text, has length 0, matches neither name and fails here as
        // well.
        if (gauge == nullptr || options.looks == Options::kMaxLooks) {
            return false;
        }
        options.gauges[options.looks++] = gauge;
        if (comma == nullptr) {
            return true;
        }
        at = comma + 1;
    }
}

// 0 to run, 1 for an error, 2 for --help.
int parseOptions(int argc, char** argv, Options& options) {
    // Arguments are taken from left to right and the first error ends the parse. An option with a
    // value swallows the next argument whatever it looks like, so "--gauge --help" takes "--help"
    // as the path.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            return 2;
        }
        if (std::strcmp(arg, "--watch") == 0) {
            options.watch = true;
            continue;
        }
        // The name has not been compared yet, so a misspelt option at the end of the line lands
        // here and not at "unknown option"; hence the wording.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "tavisk-sim: %s needs a value (or is unknown)\n", arg);
            return 1;
        }
        const char* value = argv[++i];
        bool ok = true;
        if (std::strcmp(arg, "--gauge") == 0) {
            options.gaugePath = value;
        } else if (std::strcmp(arg, "--look") == 0) {
            options.look = value;
        } else if (std::strcmp(arg, "--seconds") == 0) {
            // The value is stored before its range is tested, so a refused number can remain in
            // options; that does no harm because main exits on the error.
            ok = parseNumber(value, options.seconds) && options.seconds >= 0.0;
        } else if (std::strcmp(arg, "--rate") == 0) {
            ok = parseNumber(value, options.rate) && options.rate >= 1.0 && options.rate <= 1000.0;
        } else if (std::strcmp(arg, "--pause-after") == 0) {
            ok = parseNumber(value, options.pauseAfter) && options.pauseAfter >= 0.0;
        } else if (std::strcmp(arg, "--plan") == 0) {
            options.plan = value;
        } else if (std::strcmp(arg, "--speed") == 0) {
            ok = parseNumber(value, options.speedKt) && options.speedKt >= 0.0;
        } else if (std::strcmp(arg, "--weight") == 0) {
            ok = parseNumber(value, options.weightLb) && options.weightLb >= 0.0;
        } else if (std::strcmp(arg, "--fuel") == 0) {
            ok = parseNumber(value, options.fuelLb) && options.fuelLb >= 0.0;
        } else if (std::strcmp(arg, "--aircraft-changes") == 0) {
            ok = parseNumber(value, options.aircraftChanges) && options.aircraftChanges > 0.0;
        } else if (std::strcmp(arg, "--shared-block") == 0) {
            options.sharedBlock = true;
            // main casts this to int32_t. The range test keeps that conversion defined and the
            // trunc test keeps it exact, so 2.5 is refused and not cut to 2.
            ok = parseNumber(value, options.sharedMode) && options.sharedMode >= INT32_MIN &&
                 options.sharedMode <= INT32_MAX &&
                 options.sharedMode == std::trunc(options.sharedMode);
        } else {
            std::fprintf(stderr, "tavisk-sim: unknown option %s\n", arg);
            return 1;
        }
        if (!ok) {
            std::fprintf(stderr, "tavisk-sim: bad value for %s: %s\n", arg, value);
            return 1;
        }
    }
    // Must come before parseLooks, which hands the text to strchr and strlen without a null test.
    if (options.gaugePath == nullptr || options.look == nullptr) {
        std::fputs("tavisk-sim: --gauge and --look are required\n", stderr);
        return 1;
    }
    // Compared after the loop so that the order of the two options does not matter. The defaults
    // count too: --weight 20000 alone fails, because the default fuel is 30000.
    if (options.fuelLb > options.weightLb) {
        std::fputs("tavisk-sim: --fuel is more than --weight\n", stderr);
        return 1;
    }
    if (!parseLooks(options.look, options)) {
        std::fprintf(stderr,
                     "tavisk-sim: --look must be airbus or boeing (or a list of at most %zu of "
                     "them), not %s\n",
                     Options::kMaxLooks, options.look);
        return 1;
    }
    return 0;
}

// A value that packs a short text into its first bytes (a runway designation): that text.
bool packedText(double value, char (&text)[4]) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // With the low byte first, "16L" is the bit pattern 0x4C3631, which leaves everything above
    // the lowest 24 bits zero. An ordinary number such as 1.0 has exponent bits at the top and
    // fails. Zero is excluded, so 0.0 is reported as a number and not as an empty text.
    bool packed = bits != 0 && (bits >> 24) == 0;
    for (int i = 0; i < 3 && packed; ++i) {
        auto c = static_cast<unsigned char>((bits >> (8 * i)) & 0xFFu);
        // A zero byte must end the text, with nothing but zeros after it: "9" passes, while '1',
        // 0, '9' fails at the second byte because 0x3900 remains. Other bytes must be printable
        // ASCII. After a failure text may hold part of a result, so callers look at the return
        // value first.
        packed = c == 0 ? (bits >> (8 * i)) == 0 : c >= 0x20 && c < 0x7F;
        text[i] = static_cast<char>(c);
    }
    text[3] = '\0';
    return packed;
}

// What the gauge published for the aircraft's other gauges, as they would read it; a packed
// text is shown as that text.
void reportNamedVariables(const sim::Simulator& simulator) {
    for (const auto& [name, value] : simulator.namedVariables()) {
        char text[4] = {};
        if (packedText(value, text)) {
            std::fprintf(stderr, "tavisk-sim: named variable %s = \"%s\"\n", name.c_str(), text);
        } else {
            std::fprintf(stderr, "tavisk-sim: named variable %s = %.6f\n", name.c_str(), value);
        }
    }
}
// The block a companion navigation display publishes: sharedMode at byte 52, and at byte 84 the
// centreWaypoint the gauge writes. Reports each new centreWaypoint.
class SharedBlock {
  public:
    static constexpr size_t kModeOffset = 52;
    static constexpr size_t kCentreOffset = 84;

    // Copies through memcpy because the block is raw bytes shared with a gauge, not an int32_t
    // object at that offset.
    explicit SharedBlock(int32_t mode) { std::memcpy(bytes + kModeOffset, &mode, sizeof mode); }
    // The address from data() is published to the gauge; a copy would be a second block that the
    // gauge does not write to.
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;
    void* data() { return bytes; }
    // Polled once a frame, so a value written and replaced between two calls goes unseen, and the
    // initial 0 gives no line.
    void report() {
        int32_t centre = 0;
        std::memcpy(&centre, bytes + kCentreOffset, sizeof centre);
        if (centre != lastCentre) {
            lastCentre = centre;
            std::fprintf(stderr, "tavisk-sim: centreWaypoint %d\n", centre);
        }
    }

  private:
    alignas(8) unsigned char bytes[128] = {};
    // Belongs to the block, so after an aircraft change the comparison starts from 0 again and the
    // same waypoint is reported anew.
    int32_t lastCentre = 0;
};

// Reports on standard error, one line each, the radios and the runway variables whenever they
// change (their first values included), so that a script can see what the gauge tuned and chose.
class Watch {
  public:
    void report(const sim::Simulator& simulator) {
        char text[64];
        for (int receiver = 1; receiver <= 2; ++receiver) {
            uint32_t hundredths = 0;
            // Digits that decode count hundredths of a MHz above 100: 1030 prints as 110.30 MHz.
            // Anything else is shown as its raw hexadecimal word, so that a bad tuning can still
            // be seen.
            if (sim::decodeBcd(simulator.navFrequencyBcd(receiver), 4, hundredths)) {
                std::snprintf(text, sizeof text, "%.2f MHz", 100.0 + hundredths / 100.0);
            } else {
                std::snprintf(text, sizeof text, "BCD %04X", simulator.navFrequencyBcd(receiver));
            }
            show(receiver == 1 ? "NAV 1" : "NAV 2", text);
            std::snprintf(text, sizeof text, "%.0f", simulator.vorCourse(receiver));
            show(receiver == 1 ? "VOR 1 course" : "VOR 2 course", text);
        }
        std::snprintf(text, sizeof text, "%.1f kHz", simulator.adf1Frequency());
        show("ADF 1", text);
        std::snprintf(text, sizeof text, "%.1f kHz", simulator.adf2Frequency());
        show("ADF 2", text);
        for (const char* name : kRunwayVariables) {
            double value = 0.0;
            // A variable the simulator has no value for takes no slot; its first line appears in
            // the frame in which it is first found.
            if (!simulator.namedVariable(name, value)) {
                continue;
            }
            char designation[4] = {};
            // The name is tested first so that a number whose bits happen to look like packed text
            // is not printed as one.
            if (std::strstr(name, "DESIGNATION") != nullptr && packedText(value, designation)) {
                show(name, designation);
            } else {
                std::snprintf(text, sizeof text, "%.4f", value);
                show(name, text);
            }
        }
    }

  private:
    static constexpr const char* kRunwayVariables[] = {
        "TAVISK_DEP_RWY_LATITUDE",    "TAVISK_DEP_RWY_LONGITUDE",   "TAVISK_DEP_RWY_ORIENTATION",
        "TAVISK_DEP_RWY_DESIGNATION", "TAVISK_ARR_RWY_LATITIDE",    "TAVISK_ARR_RWY_LONGITUDE",
        "TAVISK_ARR_RWY_ORIENTATION", "TAVISK_ARR_RWY_DESIGNATION",
    };
    // The 6 are the two NAV, two VOR course and two ADF lines of report(). Another radio line
    // there needs a larger number here, since show() silently drops a name that finds the table
    // full.
    static constexpr size_t kWatched = 6 + std::size(kRunwayVariables);

    // Prints when the name is new or its text has changed. Because the formatted text is compared,
    // a change below the printed precision gives no line. The name pointer is kept, not copied, so
    // it must outlive the Watch; report() passes literals and table entries.
    void show(const char* name, const char* value) {
        size_t slot = 0;
        while (slot < count && std::strcmp(names[slot], name) != 0) {
            ++slot;
        }
        if (slot == count) {
            if (count == kWatched) {
                return;
            }
            // slot still equals the old count, so it indexes the entry just added, and the code
            // below stores and prints its first value.
            names[count++] = name;
        } else if (values[slot] == value) {
            return;
        }
        values[slot] = value;
        std::fprintf(stderr, "tavisk-sim: %s %s\n", name, value);
    }

    const char* names[kWatched] = {};
    std::string values[kWatched];
    size_t count = 0;
};

}  // namespace

// Sets up in dependency order: options, the simulator with its plan and position, the companion
// block, then the library and its gauge. The block is published before the gauge is bound, so the
// gauge can find it from its first call. The loop then moves the aircraft, advances the clock,
// runs the gauge and reports what it wrote, once a frame. The exit status is 0 for a normal stop
// or --help, and 1 for bad options, a failed load or a failed aircraft change.
int main(int argc, char** argv) {
    Options options;
    switch (parseOptions(argc, argv, options)) {
        case 0:
            break;
        case 2:
            usage(stdout);
            return 0;
        default:
            usage(stderr);
            return 1;
    }

    sim::Simulator simulator;
    simulator.setTotalWeight(options.weightLb);
    simulator.setFuelWeight(options.fuelLb);
    if (options.plan != nullptr) {
        std::string error;
        sim::GpsModel* model = simulator.gpsModel();
        if (model == nullptr || !model->loadPlan(options.plan, error)) {
            // The loader's message may already start with the file name.
            const std::string prefix = std::string(options.plan) + ": ";
            if (error.compare(0, prefix.size(), prefix) == 0) {
                error.erase(0, prefix.size());
            }
            std::fprintf(stderr, "tavisk-sim: cannot load flight plan %s: %s\n", options.plan,
                         error.c_str());
            return 1;
        }
    }
    // Start on the plan's first waypoint, with the variation of the model's database there
    // and as the aircraft moves on.
    if (!simulator.moveToPlanStart()) {
        std::fputs("tavisk-sim: no flight plan to start on; the aircraft stays at 0, 0\n", stderr);
    }
    simulator.setVariationFromModel(true);
    // The radios pick the stations on their frequencies up, as a simulator's do.
    simulator.setStationsFromModel(true);
    std::unique_ptr<SharedBlock> block;
    if (options.sharedBlock) {
        block = std::make_unique<SharedBlock>(static_cast<int32_t>(options.sharedMode));
        simulator.publish("NUXA_SHARED_DATA", block->data());
    }
    Watch watch;

    char error[512] = "";
    platform::LibraryHandle library = platform::openLibrary(options.gaugePath, error, sizeof error);
    if (library == nullptr) {
        std::fprintf(stderr, "tavisk-sim: cannot load %s: %s\n", options.gaugePath, error);
        return 1;
    }
    size_t aircraft = 0;  // which of the looks' gauges the current aircraft has
    const char* gaugeName = options.gauges[0];
    gauge::GaugeHeader* header = sim::bindGauge(library, simulator, gaugeName);
    if (header == nullptr) {
        std::fprintf(stderr, "tavisk-sim: %s is not a gauge library with the gauge %s\n",
                     options.gaugePath, gaugeName);
        platform::closeLibrary(library);
        return 1;
    }

    platform::installStopHandler();
    std::fprintf(stderr, "tavisk-sim: running %s from %s at %.0f frames/s\n", gaugeName,
                 options.gaugePath, options.rate);
    std::fprintf(stderr, "tavisk-sim: aircraft at %.4f %.4f, magnetic variation %.1f\n",
                 simulator.latitude(), simulator.longitude(), simulator.magneticVariation());

    sim::GaugePanel panel(header);
    panel.load();
    unsigned changes = 0;

    // An aircraft change as the simulator makes one: the old panel disconnects and its
    // companion gauge frees its block; the new aircraft's companion publishes a block elsewhere
    // (made before the old one is freed, so the address differs) and its panel connects, all
    // in the same loaded library.
    auto changeAircraft = [&]() -> bool {
        // Comes first, while the old block still exists, so the gauge disconnects before the
        // memory it was given goes away.
        panel.unload();
        if (block != nullptr) {
            auto next = std::make_unique<SharedBlock>(static_cast<int32_t>(options.sharedMode));
            // Withdraws the old address before the assignment below destroys that block; otherwise
            // the simulator would hold a dangling pointer for a moment.
            simulator.publish("NUXA_SHARED_DATA", nullptr);
            block = std::move(next);
            simulator.publish("NUXA_SHARED_DATA", block->data());
        }
        // Wraps round the list: two looks go 0, 1, 0, and a single look stays at 0 and is simply
        // reconnected.
        aircraft = (aircraft + 1) % options.looks;
        gaugeName = options.gauges[aircraft];
        header = sim::bindGauge(library, simulator, gaugeName);
        if (header == nullptr) {
            std::fprintf(stderr, "tavisk-sim: %s has no gauge %s\n", options.gaugePath, gaugeName);
            // Replaces the panel unloaded above, because main calls panel.unload() once more after
            // the loop.
            panel = sim::GaugePanel(nullptr);
            return false;
        }
        panel = sim::GaugePanel(header);
        panel.load();
        std::fprintf(stderr, "tavisk-sim: aircraft change %u: %s\n", ++changes, gaugeName);
        return true;
    };

    using Clock = std::chrono::steady_clock;
    // The wall-clock length of a frame in clock ticks, about 55.6 ms at 18 frames/s. frameSeconds
    // is the same length as simulation time: each frame advances by that fixed step however long
    // it really took, so a slow machine makes the simulation lag and not jump.
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / options.rate));
    const double frameSeconds = 1.0 / options.rate;
    const auto start = Clock::now();
    auto next = start;
    auto lastChange = start;
    int status = 0;
    while (!platform::stopRequested()) {
        // Tested before any work, so --seconds 0 loads and unloads the gauge without running a
        // frame.
        if (options.seconds >= 0.0 &&
            std::chrono::duration<double>(Clock::now() - start).count() >= options.seconds) {
            break;
        }
        if (options.aircraftChanges > 0.0 &&
            std::chrono::duration<double>(Clock::now() - lastChange).count() >=
                options.aircraftChanges) {
            // Counts from now, not from the moment the change was due, so a long stall leads to
            // one change and not several in a row.
            lastChange = Clock::now();
            if (!changeAircraft()) {
                status = 1;
                break;
            }
        }
        // Measured in simulation time, unlike --seconds and --aircraft-changes, which go by the
        // wall clock. The loop keeps calling the panel after the pause, which lets its service
        // events go on.
        if (options.pauseAfter >= 0.0 && simulator.simTime() >= options.pauseAfter) {
            simulator.setPaused(true);
        }
        if (options.speedKt > 0.0) {
            // Moved before the clock and the panel, so the gauge sees the new position in the same
            // frame.
            simulator.flyActiveLeg(frameSeconds, options.speedKt);
        }
        simulator.advanceTime(frameSeconds);
        panel.frame();
        // The reports follow panel.frame() so that they show what the gauge wrote in this frame,
        // not the one before.
        if (block != nullptr) {
            block->report();
        }
        if (options.watch) {
            watch.report(simulator);
        }

        // Adds to the previous deadline and not to the current time, so late wake-ups do not add
        // up: waking 2 ms late shortens the next wait by about 2 ms.
        next += period;
        auto now = Clock::now();
        if (next < now) {
            next = now;  // fell behind: do not try to catch up in a burst
        }
        std::this_thread::sleep_until(next);
    }

    std::fprintf(stderr,
                 "tavisk-sim: stopped at %.4f %.4f, magnetic variation %.1f, after %.1f s of "
                 "simulation time\n",
                 simulator.latitude(), simulator.longitude(), simulator.magneticVariation(),
                 simulator.simTime());
    // The order matters: the gauge disconnects while the simulator still serves it, the variables
    // are read after its last chance to write them, and the library closes last because the
    // gauge's code lives in it.
    panel.unload();
    reportNamedVariables(simulator);
    simulator.uninstall();
    platform::closeLibrary(library);
    return status;
}
