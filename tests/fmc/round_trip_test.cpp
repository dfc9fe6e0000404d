// An exported plan loads back into the GPS stand-in, and the runways return through the
// description to a fresh FMC.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "nav/runway_vars.h"
#include "tests/fmc/world_fixture.h"
#include "tests/support/build_paths.h"
#include "textutil/bounded.h"

namespace fs = std::filesystem;

namespace {

class RoundTrip : public fmctest::World {
  protected:
    void SetUp() override {
        World::SetUp();
        documents = temporaryDocuments.emplace("nav-round-trip-").path();
    }
    void TearDown() override {
        temporaryDocuments.reset();
        World::TearDown();
    }
    std::vector<std::string> idents() const {
        std::vector<std::string> out;
        for (const sim::GpsPlanWaypoint& w : gps->plan()) {
            out.push_back(w.ident);
        }
        return out;
    }

    std::optional<fmctest::TemporaryDocuments> temporaryDocuments;
    fs::path documents;
};

TEST_F(RoundTrip, AnExportedPlanLoadsBackWithItsRunways) {
    gps->loadBuiltInPlan();
    gps->setCruisingAltitude(3048.0);  // 10000 ft
    std::vector<std::string> route = idents();
    ASSERT_GE(route.size(), 3u);
    ASSERT_TRUE(tickUntil([&] { return look->arrivalAirport.valid == 1 && look->activity == 0; }));
    textutil::copyText(look->departureRunway, "16L");
    textutil::copyText(look->arrivalRunway, "10R");
    // The pilot's cruise altitude outlasts the syncs before the export, and the file carries it.
    look->cruiseAltitude = 35000;
    tick(0.6);
    tick(0.6);
    look->lineSelect(5);  // DATA index: export
    ASSERT_STREQ(look->message, "FPLN EXPORTED");
    fs::path file = documents / "Prepar3D v3 Files" / "TAVISK-KSEA to KPDX.pln";
    ASSERT_TRUE(fs::exists(file));

    // A fresh module and GPS with an empty plan load the file.
    start(std::make_unique<sim::GpsStandIn>(buildpaths::inSource("sim/data")));
    ASSERT_EQ(gps->planSize(), 0u);
    std::string error;
    ASSERT_TRUE(gps->loadPlan(file.string(), error)) << error;
    EXPECT_EQ(idents(), route);
    EXPECT_EQ(gps->description(), "TAVISK - KSEA/16L, KPDX/10R");
    std::vector<sim::GpsPlanWaypoint> plan = gps->plan();
    EXPECT_NEAR(plan[1].latitude, 47.4354, 1e-5);
    EXPECT_STREQ(plan[2].airway, "V23");

    gps->setPlanActive(true);
    ASSERT_TRUE(tickUntil([&] { return look->arrivalAirport.valid == 1 && look->activity == 0; }));
    EXPECT_STREQ(look->departureRunway, "16L");
    EXPECT_STREQ(look->arrivalRunway, "10R");
    char designation[4];
    nav::unpackDesignation(named("TAVISK_DEP_RWY_DESIGNATION"), designation);
    EXPECT_STREQ(designation, "16L");
    nav::unpackDesignation(named("TAVISK_ARR_RWY_DESIGNATION"), designation);
    EXPECT_STREQ(designation, "10R");
    EXPECT_EQ(look->cruiseAltitude, 35000);
}

}  // namespace
