// Set-ups of the Airbus page suites: a look over a mirror the test fills (pages drawn from known
// figures), a look over the GPS stand-in with the embedded navigation data (keys that search,
// edit the plan and tune radios), and a check of a whole screen, line by line with colours.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "airbus/airbus_fmc.h"
#include "gauge/module_state.h"
#include "sim/gps/gps_stand_in.h"
#include "tests/fmc/world_fixture.h"
#include "tests/support/stand_in.h"
#include "textutil/bounded.h"

namespace airbustest {

using airbus::AirbusFMC;
using fmc::kAmber;
using fmc::kCyan;
using fmc::kGreen;
using fmc::kWhite;
using fmc::left;
using fmc::right;

// One screen line expected after a drawing.
struct Cell {
    bool label;
    int index;
    std::string text;
    uint32_t colour;
};
inline Cell data(int index, std::string text, uint32_t colour = kGreen) {
    return {false, index, std::move(text), colour};
}
inline Cell label(int index, std::string text, uint32_t colour = kWhite) {
    return {true, index, std::move(text), colour};
}

// The screen as text, for failure messages: "D3 #00FF00 text" a line.
inline std::string dump(const fmc::FMC& look) {
    std::string out = std::string("title '") + look.title + "'\n";
    for (int pass = 0; pass < 2; ++pass) {
        const fmc::ScreenLine* lines = pass == 0 ? look.labelLines : look.dataLines;
        for (int i = 0; i < static_cast<int>(fmc::kLineCount); ++i) {
            char head[32];
            std::snprintf(head, sizeof head, "%c%d %06X '", pass == 0 ? 'L' : 'D', i,
                          lines[i].colour);
            out += head + std::string(lines[i].text) + "'\n";
        }
    }
    return out;
}

// Every line of the screen: the cells given, all others empty in the clear colours (green data,
// white labels).
inline void expectScreen(const fmc::FMC& look, const std::string& title,
                         const std::vector<Cell>& cells) {
    EXPECT_EQ(look.title, title);
    for (int pass = 0; pass < 2; ++pass) {
        const bool isLabel = pass == 1;
        const fmc::ScreenLine* lines = isLabel ? look.labelLines : look.dataLines;
        for (int i = 0; i < static_cast<int>(fmc::kLineCount); ++i) {
            Cell want{isLabel, i, "", isLabel ? kWhite : kGreen};
            for (const Cell& c : cells) {
                if (c.label == isLabel && c.index == i) {
                    want = c;
                }
            }
            EXPECT_EQ(lines[i].text, want.text) << (isLabel ? "label " : "data ") << i;
            EXPECT_EQ(lines[i].colour, want.colour) << (isLabel ? "label " : "data ") << i;
        }
    }
    if (::testing::Test::HasFailure()) {
        ADD_FAILURE() << dump(look);
    }
}

// A look over a flight plan mirror the test fills; the GPS module is a property map that only
// answers the active waypoint index.
class MirrorPages : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(simulator.ok());
        look = std::make_unique<AirbusFMC>();
        ASSERT_TRUE(look->valid());
    }
    void TearDown() override {
        look.reset();
        gauge::sharedData = nullptr;
    }

    // A companion gauge's shared block: centreWaypoint is the int32 at byte 84 (index 21). It
    // outlives every test body that points gauge::sharedData at it.
    int32_t* publishSharedBlock() {
        gauge::sharedData = sharedBlock;
        return sharedBlock;
    }

    // An active plan of count entries named WPT00, WPT01, ...; leg i runs 10 i + 5.9 degrees for
    // 3 i + 1.7 NM; 42.8 NM to the active waypoint and 512.9 NM to the end.
    void mirrorPlan(uint32_t count, double active) {
        delete[] look->planWaypoints;
        look->planWaypoints = count > 0 ? new nav::PlanWaypoint[count]() : nullptr;
        look->planCount = count;
        look->planCapacity = count;
        look->planActive = count > 0;
        for (uint32_t i = 0; i < count; ++i) {
            nav::PlanWaypoint& w = look->planWaypoints[i];
            std::snprintf(w.ident, sizeof w.ident, "WPT%02u", i);
            std::snprintf(w.icao, sizeof w.icao, "WK1    WPT%02u", i);
            w.type = 2;
            w.latitude = 47.0 + i * 0.25;
            w.longitude = -122.0 - i * 0.5;
            w.legCourse = 10.0f * static_cast<float>(i) + 5.9f;
            w.legDistance = 3.0f * static_cast<float>(i) + 1.7f;
        }
        look->activeDistance = 42.8f;
        look->totalDistance = 512.9f;
        setActive(active);
    }
    void setActive(double index) {
        simulator.model().numbers()["FlightPlanActiveWaypoint"] = index;
    }
    void draw(int32_t page) {
        look->currentPage = page;
        look->renderPage();
    }
    // A fresh look on the page, the entry typed, the key pressed.
    void keyOnFreshLook(int32_t page, const char* entry, int key) {
        look = std::make_unique<AirbusFMC>();
        look->showPage(page);
        textutil::copyText(look->scratchpad, entry);
        look->lineSelect(key);
    }

    testsupport::InstalledSimulator simulator;
    std::unique_ptr<AirbusFMC> look;
    int32_t sharedBlock[32] = {};
};

// A look over the GPS stand-in with the embedded navigation data; the aircraft at KSEA,
// simulation time from 100 s, no plan until a test loads one.
class StandInPages : public fmctest::WorldOf<AirbusFMC> {
  protected:
    // The built-in plan (KSEA SEA OLM MALAY BTG KPDX, active 1), mirrored with both airports'
    // details in.
    void builtInPlan() {
        gps->loadBuiltInPlan();
        ASSERT_TRUE(tickUntil([&] {
            return look->planCount == 6 && look->activity == fmc::kIdle &&
                   look->departureAirport.valid != 0 && look->arrivalAirport.valid != 0;
        }));
    }
    // Ticks until the mirror holds the GPS plan as it now is, and once more to draw it.
    bool mirrorCaughtUp() {
        bool caughtUp = tickUntil([&] {
            if (look->planCount != gps->planSize()) {
                return false;
            }
            for (uint32_t i = 0; i < look->planCount; ++i) {
                if (std::string(look->planWaypoints[i].ident) != gps->planWaypoint(i).ident) {
                    return false;
                }
            }
            return true;
        });
        tick();
        return caughtUp;
    }
    std::vector<std::string> gpsIdents() const {
        std::vector<std::string> out;
        for (const sim::GpsPlanWaypoint& w : gps->plan()) {
            out.emplace_back(w.ident);
        }
        return out;
    }
    void type(const char* text) {
        for (const char* c = text; *c != '\0'; ++c) {
            look->typeCharacter(*c);
        }
    }
    void show(int32_t page) {
        look->showPage(page);
        tick();
    }
};

}  // namespace airbustest
