// Shared set-up of the navigation suites: the simulator stand-in installed in-process and a
// minimal look that draws the shared pages.
#pragma once

#include <cstring>
#include <memory>
#include <utility>

#include "fmc/fmc.h"
#include "sim/simulator.h"
#include "tests/support/build_paths.h"
#include "textutil/bounded.h"

namespace fmctest {

// A look with no pages of its own: it draws the shared ones and routes their keys.
class TestLook : public fmc::FMC {
  public:
    TestLook() {
        allocateLines();
        textutil::copyText(entrySeparator, "/");
        textutil::copyText(turnPointName, "T/P");
        currentPage = fmc::kDataIndexPage;
        previousPage = currentPage;
        clearScreen();
    }
    bool highlightFirstLine() override { return false; }
    void lineSelect(int key) override {
        if (currentPage == fmc::kDataIndexPage) {
            dataIndexKey(key);
        } else if (currentPage == fmc::kAirportPage) {
            airportPageKey(key);
        }
    }
    void clearKey() override {}
    void functionKey(fmc::FunctionKey) override {}
    // The numbers both looks give these pages, where they have them.
    int32_t pageFor(fmc::PageRole role) const override {
        switch (role) {
            case fmc::PageRole::FlightPlan:
                return 1;
            case fmc::PageRole::WaypointInfo:
                return 2;
            case fmc::PageRole::Candidates:
                return 12;
            case fmc::PageRole::RadioNav:
                return 11;
            case fmc::PageRole::Departures:
                return 19;
            case fmc::PageRole::Arrivals:
                return 20;
        }
        return 0;
    }
    void renderPage() override {
        clearScreen();
        switch (currentPage) {
            case fmc::kDataIndexPage:
                renderDataIndex();
                break;
            case fmc::kNavaidPage:
                renderNavaid();
                break;
            case fmc::kAirportPage:
                renderAirport();
                break;
            case fmc::kRunwaysPage:
                renderRunways();
                break;
            case fmc::kComsPage:
                renderComs();
                break;
            default:
                break;
        }
        previousPage = currentPage;
    }
    void type(const char* text) {
        for (const char* c = text; *c != '\0'; ++c) {
            typeCharacter(*c);
        }
    }
    const char* data(int i) const { return dataLines[i].text; }
    const char* label(int i) const { return labelLines[i].text; }
    void setNow(double seconds) { now = seconds; }
};

// The stand-in simulator installed into the module's import table for a test's lifetime.
class Installed {
  public:
    Installed() : simulator(std::make_unique<sim::Simulator>()) { ok = simulator->install(); }
    explicit Installed(std::unique_ptr<sim::GpsModel> model)
        : simulator(std::make_unique<sim::Simulator>(std::move(model))) {
        ok = simulator->install();
    }
    ~Installed() { simulator->uninstall(); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

    sim::Simulator* operator->() { return simulator.get(); }
    sim::Simulator& operator*() { return *simulator; }
    double named(const char* name) const {
        double value = 0.0;
        return simulator->namedVariable(name, value) ? value : -12345.0;
    }
    bool ok = false;

  private:
    std::unique_ptr<sim::Simulator> simulator;
};

}  // namespace fmctest

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "sim/gps/gps_stand_in.h"
#include "tests/support/system.h"

namespace fmctest {

// Points the user's documents folder at a temporary folder named for the running test, made
// empty but for kMarkerFile; when it goes, the user's folder is put back and the temporary one
// removed.
class TemporaryDocuments {
  public:
    explicit TemporaryDocuments(const std::string& prefix,
                                const std::filesystem::path& below = std::filesystem::path())
        : folder(makeFolder(prefix, below)), redirect(testsupport::utf8Path(folder)) {}
    ~TemporaryDocuments() {
        std::error_code ignored;
        std::filesystem::remove_all(top, ignored);
    }
    TemporaryDocuments(const TemporaryDocuments&) = delete;
    TemporaryDocuments& operator=(const TemporaryDocuments&) = delete;

    const std::filesystem::path& path() const { return folder; }
    static constexpr const char* kMarkerFile = "tavisk-test-documents.txt";

  private:
    std::filesystem::path makeFolder(const std::string& prefix,
                                     const std::filesystem::path& below) {
        const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
        top =
            std::filesystem::temp_directory_path() /
            (prefix + std::to_string(unit.random_seed()) + "-" + unit.current_test_info()->name());
        std::error_code ignored;
        std::filesystem::remove_all(top, ignored);
        std::filesystem::path made = below.empty() ? top : top / below;
        // Made here, with a file in it: Wine's shell makes a missing documents folder a link to
        // the Unix home folder, and removing the folder afterwards would empty that home.
        std::filesystem::create_directories(made, ignored);
        std::ofstream(made / kMarkerFile) << "documents folder of a test\n";
        return made;
    }

    std::filesystem::path top;
    std::filesystem::path folder;
    testsupport::DocumentsFolder redirect;
};

// The stand-in's GPS module over the shipped navigation data (or a database given as text),
// installed with a look created after it. Simulation time starts at 100 s, the aircraft at KSEA,
// and the GPS plan is empty unless a test sets one.
template <class Look>
class WorldOf : public ::testing::Test {
  protected:
    void SetUp() override {
        start(std::make_unique<sim::GpsStandIn>(buildpaths::inSource("sim/data")));
    }
    void TearDown() override {
        look.reset();
        installed.reset();
    }

    void start(std::unique_ptr<sim::GpsStandIn> model) {
        look.reset();
        installed.reset();
        gps = model.get();
        ASSERT_EQ(gps->databaseError(), "");
        installed = std::make_unique<Installed>(std::move(model));
        ASSERT_TRUE(installed->ok);
        gps->clearPlan();
        sim().setSimTime(100.0);
        sim().setPosition(47.449, -122.309);
        sim().setMagneticVariation(15.4);
        look = std::make_unique<Look>();
    }
    // A database read from text in the data files' format.
    void startWithDatabase(const char* text) {
        sim::NavDatabase database;
        std::string error;
        ASSERT_TRUE(database.loadText(text, "test", error)) << error;
        database.finish();
        start(std::make_unique<sim::GpsStandIn>(std::move(database)));
    }

    sim::Simulator& sim() { return **installed; }
    double named(const char* name) const { return installed->named(name); }

    // One simulator frame and one FMC update, dt seconds later.
    void tick(double dt = 0.1) {
        sim().advanceTime(dt);
        look->update();
    }
    // Ticks until the condition holds; false when it did not within the bound.
    template <class Condition>
    bool tickUntil(Condition condition, int bound = 100, double dt = 0.1) {
        for (int i = 0; i < bound; ++i) {
            if (condition()) {
                return true;
            }
            tick(dt);
        }
        return condition();
    }

    sim::GpsStandIn* gps = nullptr;
    std::unique_ptr<Installed> installed;
    std::unique_ptr<Look> look;
};
class World : public WorldOf<TestLook> {};

// A waypoint of the GPS plan from a database key.
inline sim::GpsPlanWaypoint waypoint(const sim::GpsStandIn& gps, const char* key) {
    sim::GpsPlanWaypoint w{};
    EXPECT_TRUE(gps.facilityWaypoint(key, w)) << key;
    return w;
}

}  // namespace fmctest
