// PERF INIT: live weights from the simulator and the three entries.
#include "tests/boeing/boeing_fixture.h"

namespace {

using boeingtest::BoeingFlight;
using boeingtest::BoeingPages;
using boeingtest::kDashes;

TEST_F(BoeingPages, PerfInitShowsTheWeightsReadAtEachDrawing) {
    simulator->setTotalWeight(150000.0);
    simulator->setFuelWeight(30000.0);
    draw(boeing::kPerfInitPage, 2);
    EXPECT_STREQ(look->getTitle(), "PERF INIT");
    EXPECT_EQ(pageNumber(), "1/1");
    // Weights are shown in thousands with one decimal, and ZFW is the total less the fuel: 150000
    // - 30000 gives 120.0.
    expectData({
        {fmc::left(1), "150.0/25.0%"},
        {fmc::left(2), "30.0"},
        {fmc::left(3), "120.0"},
        {fmc::left(4), "--.-"},
        {fmc::left(5), "50"},
        {fmc::right(1), "33000"},
        {fmc::right(2), "---\xB0/---"},
        {fmc::right(5), "18000"},
        {fmc::left(6), "<INDEX"},
        {fmc::right(6), ""},
    });
    expectLabels({
        {fmc::left(1), "GW/CRZ CG"},
        {fmc::left(2), "FUEL"},
        {fmc::left(3), "ZFW"},
        {fmc::left(4), "RESERVES"},
        {fmc::left(5), "COST INDEX"},
        {fmc::right(1), "CRZ ALT"},
        {fmc::right(2), "CRZ WIND"},
        {fmc::right(5), "TRANS ALT"},
    });
    EXPECT_EQ(label(fmc::left(6)), kDashes);
    EXPECT_EQ(label(fmc::right(6)), kDashes);

    // ZFW comes from the exact weights, 149960 - 29950 = 120010, shown as 120.0; subtracting the
    // shown figures would give 120.1.
    simulator->setTotalWeight(149960.0);
    simulator->setFuelWeight(29950.0);
    draw(boeing::kPerfInitPage);
    EXPECT_EQ(data(fmc::left(1)), "150.0/25.0%");
    // 29.95 has no exact binary form and lies just below the half, so it prints as 29.9 and not
    // 30.0.
    EXPECT_EQ(data(fmc::left(2)), "29.9");
    EXPECT_EQ(data(fmc::left(3)), "120.0");
}

TEST_F(BoeingPages, PerfInitEntries) {
    struct Case {
        const char* typed;
        int key;
        int32_t expected;  // the field after the key; 0: refused
    };
    // At the two altitude keys a value from 1 to 999 counts as hundreds, so 350 gives 35000 and
    // 999 gives 99900, while 1000 and -5 stand as typed. The cost index is not scaled. A leading
    // space or plus and trailing text are ignored: " +120X" reads as 120. Zero, text without a
    // number and values outside 32 bits are refused.
    const Case cases[] = {
        {"350", fmc::k1R, 35000},
        {"35000", fmc::k1R, 35000},
        {"1000", fmc::k1R, 1000},
        {"999", fmc::k1R, 99900},
        {"1", fmc::k1R, 100},
        {"-5", fmc::k1R, -5},
        {" +120X", fmc::k1R, 12000},
        {"180", fmc::k5R, 18000},
        {"5000", fmc::k5R, 5000},
        {"75", fmc::k5L, 75},
        {"350", fmc::k5L, 350},
        {"0", fmc::k1R, 0},
        {"ABC", fmc::k5L, 0},
        {"", fmc::k5R, 0},
        {"99999999999", fmc::k1R, 0},
        {"-2147483649", fmc::k5L, 0},
        {"2147483647", fmc::k1R, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.typed + "' at key " + std::to_string(c.key));
        // A new look for each case starts without the text, message or fields of the last one, so
        // no entry leans on the one before.
        look = std::make_unique<boeingtest::MirrorLook>();
        look->currentPage = boeing::kPerfInitPage;
        type(c.typed);
        // The pointer goes into the object made above, so it must be taken after that object is
        // replaced.
        int32_t* field = c.key == fmc::k5L   ? &look->costIndex
                         : c.key == fmc::k1R ? &look->cruiseAltitude
                                             : &look->transitionAltitude;
        int32_t before = *field;
        look->lineSelect(c.key);
        if (c.expected == 0) {
            EXPECT_STREQ(look->getMessage(), "INVALID ENTRY");
            EXPECT_STREQ(look->getScratchpad(), c.typed);
            EXPECT_EQ(*field, before);
        } else {
            EXPECT_STREQ(look->getMessage(), "");
            EXPECT_STREQ(look->getScratchpad(), "");
            EXPECT_EQ(*field, c.expected);
        }
    }
}

TEST_F(BoeingPages, PerfInitOtherKeys) {
    // 250 would be accepted by the entry keys, so a key wired to a field by mistake would empty
    // the scratchpad.
    type("250");
    look->currentPage = boeing::kPerfInitPage;
    for (int key :
         {fmc::k1L, fmc::k2L, fmc::k3L, fmc::k4L, fmc::k2R, fmc::k3R, fmc::k4R, fmc::k6R}) {
        look->lineSelect(key);
    }
    EXPECT_STREQ(look->getScratchpad(), "250");
    EXPECT_STREQ(look->getMessage(), "");
    EXPECT_EQ(look->currentPage, boeing::kPerfInitPage);
    look->lineSelect(fmc::k6L);
    EXPECT_EQ(look->currentPage, boeing::kInitRefIndexPage);
}

// The CRZ ALT entry stands through the plan syncs after it, until the plan's own cruising
// altitude changes; a plan without one never replaces it.
TEST_F(BoeingFlight, CruiseAltitudeEntryStandsUntilThePlansAltitudeChanges) {
    tick();
    ASSERT_TRUE(look->planActive);
    EXPECT_EQ(look->cruiseAltitude, 16000);  // the built-in plan's cruising altitude
    show(boeing::kPerfInitPage);
    type("350");
    look->lineSelect(fmc::k1R);
    EXPECT_EQ(look->cruiseAltitude, 35000);
    // Two syncs bring the unchanged 16000 again and must not undo the entry.
    tick();
    tick();
    EXPECT_EQ(look->cruiseAltitude, 35000);
    EXPECT_EQ(data(fmc::right(1)), "35000");

    // The setter takes metres: 24000 * 0.3048 = 7315.2.
    gps->setCruisingAltitude(7315.2);  // 24000 ft, set in the simulator's planner
    tick();
    EXPECT_EQ(look->cruiseAltitude, 24000);

    // A plan without a cruising altitude keeps the entry.
    gps->setCruisingAltitude(0.0);
    // The entry is made again, since 24000 has replaced the first one.
    type("350");
    look->lineSelect(fmc::k1R);
    tick();
    tick();
    EXPECT_EQ(look->cruiseAltitude, 35000);
    EXPECT_EQ(data(fmc::right(1)), "35000");
}

// A route made from ORIGIN and DEST on RTE is a new plan: CRZ ALT shows its cruising altitude,
// also when that equals the old plan's.
TEST_F(BoeingFlight, NewRouteFromRteTakesItsOwnCruiseAltitude) {
    settle();
    show(boeing::kPerfInitPage);
    type("350");
    look->lineSelect(fmc::k1R);
    tick();
    // The entry differs from the plan's 16000, so the value checked at the end can only come from
    // the new route.
    ASSERT_EQ(look->cruiseAltitude, 35000);
    show(boeing::kRoutePage);
    type("KPDX");
    look->lineSelect(fmc::k1L);
    // Waits until the origin's search has ended before the next entry is typed.
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }));
    type("KSEA");
    look->lineSelect(fmc::k1R);
    ASSERT_TRUE(tickUntil([&] { return route() == "KPDX KSEA"; }));
    settle();
    show(boeing::kPerfInitPage);
    // Both plans have 16000, so comparing altitudes alone would see no change and keep 35000.
    EXPECT_EQ(look->cruiseAltitude, 16000);
    EXPECT_EQ(data(fmc::right(1)), "16000");
}

}  // namespace
