// Set-ups of the Boeing page suites.
//   BoeingPages: the look over a flight plan mirror the test writes (idents WP00, WP01 ..., leg
//     figures chosen below) and a GPS model whose properties the test sets by name: for
//     drawings whose every figure the test knows.
//   BoeingFlight: the look over the stand-in's GPS module with the embedded navigation data and
//     its built-in plan KSEA SEA OLM MALAY BTG KPDX, active on SEA: for keys that edit the plan,
//     look facilities up and choose runways.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "boeing/boeing_fmc.h"
#include "gauge/module_state.h"
#include "gauge/simulator.h"
#include "sim/gps/gps_stand_in.h"
#include "tests/fmc/world_fixture.h"
#include "tests/support/build_paths.h"
#include "tests/support/stand_in.h"
#include "textutil/bounded.h"

namespace boeingtest {

const std::string kDashes(30, '-');

// Leg figures of the mirror plans: the leg from waypoint j to j + 1.
inline float legCourse(int j) {
    return 5.9f + 17.0f * static_cast<float>(j);
}
inline float legDistance(int j) {
    return 10.7f + static_cast<float>(j);
}
constexpr float kActiveDistance = 3.4f;
inline std::string waypointIdent(int j) {
    char name[16];
    std::snprintf(name, sizeof name, "WP%02d", j);
    return name;
}

// The look with the flight plan sync replaced by a copy of the test's mirror.
class MirrorLook : public boeing::BoeingFMC {
  public:
    void syncFlightPlan() override {
        planActive = active && !plan.empty();
        planCount = static_cast<uint32_t>(plan.size());
        if (!planActive) {
            return;
        }
        if (planCapacity < planCount) {
            delete[] planWaypoints;
            planWaypoints = new nav::PlanWaypoint[planCount]();
            planCapacity = planCount;
        }
        std::copy(plan.begin(), plan.end(), planWaypoints);
        activeDistance = kActiveDistance;
        totalDistance = total;
    }
    std::vector<nav::PlanWaypoint> plan;
    bool active = false;
    float total = 0.0f;
};

class BoeingPages : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(simulator.ok());
        look = std::make_unique<MirrorLook>();
        ASSERT_TRUE(look->valid());
    }
    void TearDown() override { gauge::sharedData = nullptr; }

    // A plan of n waypoints WP00 .. with the GPS module's active waypoint at `active`.
    void setPlan(int n, int active) {
        look->plan.clear();
        for (int j = 0; j < n; ++j) {
            nav::PlanWaypoint w{};
            textutil::copyText(w.ident, waypointIdent(j).c_str());
            w.legCourse = legCourse(j);
            w.legDistance = legDistance(j);
            look->plan.push_back(w);
        }
        look->active = n > 0;
        simulator.model().numbers()["FlightPlanActiveWaypoint"] = active;
        look->syncFlightPlan();
    }
    // Draws `page` on the given sub-page.
    void draw(int32_t page, uint32_t subPage = 0) {
        look->currentPage = page;
        look->previousPage = page;
        look->pageIndex = subPage;
        time += 1.0;
        simulator->setSimTime(time);
        look->update();
    }
    std::string data(int i) const { return look->getDataLine(i).text; }
    std::string label(int i) const { return look->getLabelLine(i).text; }
    std::string centre(int row) const { return look->getCentreLine(row - 1).text; }
    // Each screen index's data or label line reads its text.
    using Lines = std::initializer_list<std::pair<int, const char*>>;
    void expectData(Lines lines) const {
        for (const auto& [line, text] : lines) {
            EXPECT_EQ(data(line), text) << "data line " << line;
        }
    }
    void expectLabels(Lines lines) const {
        for (const auto& [line, text] : lines) {
            EXPECT_EQ(label(line), text) << "label line " << line;
        }
    }
    std::string pageNumber() const {
        return std::to_string(look->pageIndex + 1) + "/" + std::to_string(look->pageCount);
    }
    void type(const char* text) {
        for (const char* c = text; *c != '\0'; ++c) {
            look->typeCharacter(*c);
        }
    }

    // The companion display's block, published as the simulator would and looked up as the
    // gauge does at its start: mode word at byte 52, centre waypoint at byte 84.
    void publishSharedBlock(int32_t mode, int32_t centreWaypoint) {
        std::memcpy(sharedBlock + 52, &mode, sizeof mode);
        std::memcpy(sharedBlock + 84, &centreWaypoint, sizeof centreWaypoint);
        simulator->publish("NUXA_SHARED_DATA", sharedBlock);
        gauge::sharedData = gauge::lookupNamedPointer("NUXA_SHARED_DATA");
    }
    int32_t sharedCentre() const {
        int32_t value = 0;
        std::memcpy(&value, sharedBlock + 84, sizeof value);
        return value;
    }

    testsupport::InstalledSimulator simulator;
    std::unique_ptr<MirrorLook> look;
    double time = 100.0;
    alignas(8) char sharedBlock[128] = {};
};

class BoeingFlight : public ::testing::Test {
  protected:
    void SetUp() override {
        auto model = std::make_unique<sim::GpsStandIn>(buildpaths::inSource("sim/data"));
        gps = model.get();
        ASSERT_EQ(gps->databaseError(), "");
        installed = std::make_unique<fmctest::Installed>(std::move(model));
        ASSERT_TRUE(installed->ok);
        sim().setSimTime(100.0);
        sim().setPosition(47.449, -122.309);
        sim().setMagneticVariation(15.4);
        look = std::make_unique<boeing::BoeingFMC>();
        ASSERT_TRUE(look->valid());
    }
    void TearDown() override {
        look.reset();
        installed.reset();
    }

    sim::Simulator& sim() { return **installed; }
    double named(const char* name) const { return installed->named(name); }

    // One simulator frame and one update, past the sync interval.
    void tick() {
        sim().advanceTime(0.6);
        look->update();
    }
    template <class Condition>
    bool tickUntil(Condition condition, int bound = 60) {
        for (int i = 0; i < bound; ++i) {
            if (condition()) {
                return true;
            }
            tick();
        }
        return condition();
    }
    // The plan mirrored, its airports in and the page drawn from it.
    void settle() {
        ASSERT_TRUE(tickUntil([&] {
            return look->planActive && look->activity == fmc::kIdle &&
                   look->departureAirport.valid != 0 && look->arrivalAirport.valid != 0 &&
                   look->planCount == gps->planSize();
        }));
        tick();
    }
    void show(int32_t page, uint32_t subPage = 0) {
        look->showPage(page);
        look->pageIndex = subPage;
        tick();
    }
    void type(const char* text) {
        for (const char* c = text; *c != '\0'; ++c) {
            look->typeCharacter(*c);
        }
    }
    // The GPS plan's idents, blank-separated.
    std::string route() const {
        std::string out;
        for (const sim::GpsPlanWaypoint& w : gps->plan()) {
            out += out.empty() ? "" : " ";
            out += w.ident;
        }
        return out;
    }
    void setRoute(const std::vector<const char*>& keys, int32_t active) {
        std::vector<sim::GpsPlanWaypoint> plan;
        for (const char* key : keys) {
            plan.push_back(fmctest::waypoint(*gps, key));
        }
        gps->setPlan(plan, active);
    }
    std::string data(int i) const { return look->getDataLine(i).text; }
    std::string label(int i) const { return look->getLabelLine(i).text; }

    sim::GpsStandIn* gps = nullptr;
    std::unique_ptr<fmctest::Installed> installed;
    std::unique_ptr<boeing::BoeingFMC> look;
};

}  // namespace boeingtest
