// The cruise level over the wire, a table per look: the built gauge library loaded by the
// simulator stand-in, the test as the phone server on 127.0.0.1:3001 sending key messages as the
// phone does (a minus sign included) and reading the page messages. A level typed on INIT or
// PERF INIT, then a new route made on the CDU or loaded in the planner, or the planner's level
// changed; cruise entries of -5 and 0 followed by an export, whose file holds the plan's level.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/library.h"
#include "sim/gps/gps_stand_in.h"
#include "sim/panel.h"
#include "sim/simulator.h"
#include "tests/module/loopback_server.h"
#include "tests/support/build_paths.h"
#include "tests/support/page_field.h"
#include "tests/support/system.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using testsupport::field;

constexpr uint16_t kGaugePort = 3001;
constexpr double kFrameSeconds = 1.0 / 18.0;
constexpr double kFeetPerMetre = 3.2808;

// A fresh copy of the gauge library for each load, so that each starts with the module's state
// new.
std::string libraryCopy() {
    static int loads = 0;
    fs::path source = fs::u8path(buildpaths::gaugeLibrary);
    fs::path folder = fs::u8path(::testing::TempDir()) / "cruise_wire_gauges";
    fs::create_directories(folder);
    fs::path copy =
        folder / ("TaviskMobile-" + std::to_string(++loads) + source.extension().string());
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    return testsupport::utf8Path(copy);
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text of a line of an Airbus message: its cell is the colour, "!" and the text.
std::string cellText(const std::string& cell) {
    std::size_t bang = cell.find('!');
    return bang == std::string::npos ? cell : cell.substr(bang + 1);
}

// One look's gauge on a panel over the stand-in with its built-in plan (KSEA to KPDX, cruising
// altitude 16000 ft), its link accepted; the test's thread runs the simulator's frames.
class WireRun {
  public:
    WireRun(const char* gaugeName, char lookLetter) : letter(lookLetter) {
        char error[512] = "";
        copy = libraryCopy();
        library = platform::openLibrary(copy.c_str(), error, sizeof error);
        if (library == nullptr) {
            problem = std::string("cannot load the gauge library: ") + error;
            return;
        }
        gauge::GaugeHeader* header = sim::bindGauge(library, simulator, gaugeName);
        if (header == nullptr) {
            problem = "not a gauge library";
            return;
        }
        gps = dynamic_cast<sim::GpsStandIn*>(simulator.gpsModel());
        if (gps == nullptr) {
            problem = "no GPS stand-in";
            return;
        }
        simulator.moveToPlanStart();
        server.emplace(0, kGaugePort);
        if (!server->ok()) {
            problem = "cannot listen on 127.0.0.1:3001 (in use?)";
            return;
        }
        panel = sim::GaugePanel(header);
        panel.load();
        loaded = true;
        frame();
        if (!server->accept(10000)) {
            problem = "the gauge did not connect";
        } else if (!until([](const std::string&) { return true; })) {
            problem = "no page came: the FMC would not take keys";
        }
    }
    ~WireRun() {
        if (loaded) {
            panel.unload();
            simulator.uninstall();
        }
        server.reset();
        if (library != nullptr) {
            platform::closeLibrary(library);
        }
        std::error_code ignored;
        fs::remove(fs::u8path(copy), ignored);
    }
    WireRun(const WireRun&) = delete;
    WireRun& operator=(const WireRun&) = delete;

    const std::string& error() const { return problem; }

    // Key messages as the phone sends them: "btn", the look letter, a separator, the key word.
    void press(std::initializer_list<const char*> words) {
        for (const char* word : words) {
            ASSERT_TRUE(server->send(std::string("btn") + letter + "_" + word)) << word;
        }
    }

    // The screen as the last page message left it, or the first message after it, while frames
    // run, that satisfies want; none after 45 s.
    std::optional<std::string> until(const std::function<bool(const std::string&)>& want) {
        if (!last.empty() && want(last)) {
            return last;
        }
        for (auto end = Clock::now() + 45s; Clock::now() < end;) {
            frame();
            while (server->receive(last, 5)) {
                if (want(last)) {
                    return last;
                }
            }
        }
        return std::nullopt;
    }
    // As until(), for the page titled title whose field n reads text.
    std::optional<std::string> page(const std::string& title, int n, const std::string& text) {
        return until([&](const std::string& m) {
            return field(m, 1) == title &&
                   (letter == 'A' ? cellText(field(m, n)) : field(m, n)) == text;
        });
    }

    sim::GpsStandIn* gps = nullptr;

  private:
    void frame() {
        simulator.advanceTime(kFrameSeconds);
        panel.frame();
    }

    char letter;
    std::string copy;
    platform::LibraryHandle library = nullptr;
    sim::Simulator simulator;
    sim::GaugePanel panel{nullptr};
    std::optional<gaugetest::LoopbackServer> server;
    std::string last;  // the last page message
    bool loaded = false;
    std::string problem;
};

// What the test does between the typed level and the check.
enum class Then {
    NewRouteHere,     // a route from two airports made on the CDU; the plan's level unchanged
    NewRoutePlanner,  // the planner loads another route at 15000 ft
    PlannerLevel,     // the planner's level becomes 24000 ft
    Export,           // the plan exported at once
};

struct CruiseCase {
    const char* name;
    std::vector<const char*> entry;  // the keys typed before the cruise level's line key
    const char* entered;             // the page's cruise field after the entry
    Then then;
    const char* shown;    // the page's cruise field at the end
    int exportedFeet;     // the file's CruisingAlt, 0 for no export
    const char* refusal;  // the message an entry the page refuses gives
};

class CruiseOverTheWire : public ::testing::Test {
  protected:
    void SetUp() override {
        documents = fs::u8path(::testing::TempDir()) / "cruise_wire_documents";
        fs::remove_all(documents);
        fs::create_directories(documents);
        // A file in it: Wine's shell makes a missing documents folder a link to the home folder.
        std::ofstream(documents / "documents-of-a-test.txt") << "documents folder of a test\n";
        redirect.emplace(testsupport::utf8Path(documents));
    }
    void TearDown() override {
        redirect.reset();
        std::error_code ignored;
        fs::remove_all(documents, ignored);
    }

    // The CruisingAlt line of a plan file, or what the file holds when it has none.
    std::string cruisingAlt(const std::string& fileName) {
        std::string text = readFile(documents / "Prepar3D v3 Files" / fileName);
        std::size_t at = text.find("<CruisingAlt>");
        return at == std::string::npos ? "no CruisingAlt in: " + text
                                       : text.substr(at, text.find('\n', at) - at);
    }
    std::string expectedAlt(int feet) {
        return "<CruisingAlt>" + std::to_string(feet) + "</CruisingAlt>\r";
    }
    void changeInPlanner(WireRun& run, Then then) {
        if (then == Then::NewRoutePlanner) {
            std::string error;
            ASSERT_TRUE(run.gps->loadPlan(buildpaths::inSource("tests/sim/pdx_sea.pln"), error))
                << error;
        } else {
            run.gps->setCruisingAltitude(24000.0 / kFeetPerMetre);
        }
    }

    testsupport::TestRegistry registry{fs::u8path(::testing::TempDir()) / "cruise_wire_registry"};
    fs::path documents;
    std::optional<testsupport::DocumentsFolder> redirect;
};

// Airbus INIT: CRZ FL on 6L (data line 5, field 10), FROM/TO on 1R (data line 6, field 11).
TEST_F(CruiseOverTheWire, AirbusInit) {
    constexpr int kLevel = 10;
    constexpr int kFromTo = 11;
    const CruiseCase cases[] = {
        {"typed level, then a new route with the plan's level",
         {"3", "5", "0"},
         "FL350",
         Then::NewRouteHere,
         "FL160",
         16000,
         nullptr},
        {"typed level, then the planner's new route at another level",
         {"3", "5", "0"},
         "FL350",
         Then::NewRoutePlanner,
         "FL150",
         0,
         nullptr},
        {"typed level, then the planner's level changed",
         {"3", "5", "0"},
         "FL350",
         Then::PlannerLevel,
         "FL240",
         0,
         nullptr},
        {"-5, then an export", {"-", "5"}, "FL-5", Then::Export, "FL-5", 16000, nullptr},
        {"0, then an export", {"0"}, "FL0", Then::Export, "FL0", 16000, nullptr},
    };
    for (const CruiseCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(documents / "Prepar3D v3 Files");  // no file of an earlier case
        WireRun run("AirbusZADOveriz", 'A');
        ASSERT_EQ(run.error(), "");
        run.press({"INIT"});
        ASSERT_TRUE(run.page("INIT", kFromTo, "KSEA/KPDX")) << "the built-in plan mirrored";
        ASSERT_TRUE(run.page("INIT", kLevel, "FL160"));
        for (const char* key : c.entry) {
            run.press({key});
        }
        run.press({"lsk6"});
        ASSERT_TRUE(run.page("INIT", kLevel, c.entered));

        std::string planFile = "TAVISK-KSEA to KPDX.pln";
        if (c.then == Then::NewRouteHere) {
            run.press({"K", "P", "D", "X", "slash", "K", "S", "E", "A", "rsk1"});
            // The drawing that shows the new route is the one after the sync that read it.
            auto shown = run.page("INIT", kFromTo, "KPDX/KSEA");
            ASSERT_TRUE(shown) << "the new route never came";
            EXPECT_EQ(cellText(field(*shown, kLevel)), c.shown) << *shown;
            planFile = "TAVISK-KPDX to KSEA.pln";
        } else if (c.then != Then::Export) {
            changeInPlanner(run, c.then);
            EXPECT_TRUE(run.page("INIT", kLevel, c.shown));
        }
        if (c.exportedFeet != 0) {
            run.press({"DATA", "lsk6"});
            ASSERT_TRUE(run.until([](const std::string& m) {
                return field(m, 1) == "DATA" && field(m, 2) == "FPLN EXPORTED";
            }));
            EXPECT_EQ(cruisingAlt(planFile), expectedAlt(c.exportedFeet));
        }
    }
}

// Boeing PERF INIT: CRZ ALT on 1R (data line 6, field 10); RTE makes the route and saves it.
TEST_F(CruiseOverTheWire, BoeingPerfInit) {
    constexpr int kCruise = 10;
    const CruiseCase cases[] = {
        {"typed altitude, then a new route with the plan's level",
         {"3", "5", "0"},
         "35000",
         Then::NewRouteHere,
         "16000",
         16000,
         nullptr},
        {"typed altitude, then the planner's new route at another level",
         {"3", "5", "0"},
         "35000",
         Then::NewRoutePlanner,
         "15000",
         0,
         nullptr},
        {"typed altitude, then the planner's level changed",
         {"3", "5", "0"},
         "35000",
         Then::PlannerLevel,
         "24000",
         0,
         nullptr},
        {"-5, then an export", {"-", "5"}, "-5", Then::Export, "-5", 16000, nullptr},
        // 0 is refused on this page: the plan's level stays, and is what the file holds.
        {"0, then an export", {"0"}, "16000", Then::Export, "16000", 16000, "INVALID ENTRY"},
    };
    for (const CruiseCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(documents / "Prepar3D v3 Files");  // no file of an earlier case
        WireRun run("BoeingZADOveriz", 'B');
        ASSERT_EQ(run.error(), "");
        // RTE sub-page 2 lists the built-in plan once it is mirrored.
        // NEXT counts the sub-pages of the page drawn: RTE first.
        run.press({"rte"});
        ASSERT_TRUE(run.page("RTE", 2, "1/2"));
        run.press({"next"});
        ASSERT_TRUE(run.page("RTE", 4, "DIRECT"));
        run.press({"rsk6"});
        ASSERT_TRUE(run.page("PERF INIT", kCruise, "16000"));
        for (const char* key : c.entry) {
            run.press({key});
        }
        run.press({"rsk1"});
        if (c.refusal != nullptr) {
            ASSERT_TRUE(run.page("PERF INIT", 3, c.refusal));
            run.press({"clear", "clear"});  // the message, then the entry
            ASSERT_TRUE(run.page("PERF INIT", 3, ""));
        }
        ASSERT_TRUE(run.page("PERF INIT", kCruise, c.entered));

        std::string planFile = "TAVISK-KSEA to KPDX.pln";
        if (c.then == Then::NewRouteHere) {
            run.press({"rte", "K", "P", "D", "X", "lsk1"});
            // The entry leaves the scratchpad once the airport is found.
            ASSERT_TRUE(run.until([](const std::string& m) {
                return field(m, 1) == "RTE" && field(m, 4) == "KPDX" && field(m, 3).empty();
            }));
            run.press({"K", "S", "E", "A", "rsk1"});
            ASSERT_TRUE(run.page("RTE", 10, "KSEA"));
            // Sub-page 2 of the new route has no rows: it is mirrored, its level taken.
            run.press({"next"});
            ASSERT_TRUE(run.page("RTE", 4, "-----")) << "the new route never came";
            run.press({"rsk6"});
            auto shown = run.until([](const std::string& m) { return field(m, 1) == "PERF INIT"; });
            ASSERT_TRUE(shown);
            EXPECT_EQ(field(*shown, kCruise), c.shown) << *shown;
            planFile = "TAVISK-KPDX to KSEA.pln";
        } else if (c.then != Then::Export) {
            changeInPlanner(run, c.then);
            EXPECT_TRUE(run.page("PERF INIT", kCruise, c.shown));
        }
        if (c.exportedFeet != 0) {
            run.press({"rte", "lsk4"});
            ASSERT_TRUE(run.until([](const std::string& m) {
                return field(m, 1) == "RTE" && field(m, 3) == "FPLN EXPORTED";
            }));
            EXPECT_EQ(cruisingAlt(planFile), expectedAlt(c.exportedFeet));
        }
    }
}

}  // namespace
