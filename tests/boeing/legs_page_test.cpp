// LEGS: the drawing of plans of every length and active waypoint, line by line with page
// numbers, the row keys against the stand-in's GPS plan, and the plan-centre step.
#include "tests/boeing/boeing_fixture.h"

namespace {

using boeingtest::BoeingFlight;
using boeingtest::BoeingPages;
using boeingtest::kDashes;
using boeingtest::waypointIdent;

// Expected text above a row for the leg at `entry`: two spaces, the course cut to whole degrees
// with three digits, and the degree sign as one byte. A course of 5.9 gives 005.
std::string courseLabel(int entry) {
    char text[16];
    std::snprintf(text, sizeof text, "  %03d\xB0", static_cast<int>(boeingtest::legCourse(entry)));
    return text;
}

TEST_F(BoeingPages, LegsWithoutAPlan) {
    draw(boeing::kLegsPage);
    EXPECT_STREQ(look->getTitle(), "ACT RTE   LEGS");
    // Index 0 is the first left line; 5 and 11 are the sixth lines on the left and right.
    EXPECT_EQ(data(0), "NO ROUTE");
    EXPECT_EQ(pageNumber(), "1/1");
    for (int row = 1; row <= 5; ++row) {
        EXPECT_EQ(label(fmc::left(row)), "") << row;
        EXPECT_EQ(data(fmc::right(row)), "") << row;
        EXPECT_EQ(centre(row), "") << row;
    }
    EXPECT_EQ(label(5), kDashes);
    EXPECT_EQ(label(11), kDashes);
    EXPECT_EQ(data(5), "<INDEX");
    EXPECT_EQ(data(11), "");
    EXPECT_FALSE(look->highlightFirstLine());
}

// One plan and what LEGS must list for it. An empty inner list is a sub-page drawn without rows,
// so the number of inner lists is also the expected page count.
struct LegsCase {
    int waypoints;
    int active;
    std::vector<std::vector<int>> subPages;  // flight plan indices listed on each sub-page
};

TEST_F(BoeingPages, LegsListsFromTheActiveWaypointFivePerSubPage) {
    // Listing starts at the active waypoint and stops before the destination: 7 waypoints from
    // index 0 list 0 to 5, six rows on two sub-pages. From index 1 of 12 there are exactly ten
    // rows and, unlike in the runway lists, no empty sub-page follows.
    const LegsCase cases[] = {
        {2, 1, {{}}},
        {2, 0, {{0}}},
        {7, 0, {{0, 1, 2, 3, 4}, {5}}},
        {7, 1, {{1, 2, 3, 4, 5}}},
        {7, 3, {{3, 4, 5}}},
        {12, 0, {{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}, {10}}},
        {12, 1, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}},
        {12, 6, {{6, 7, 8, 9, 10}}},
        {20, 0, {{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}, {10, 11, 12, 13, 14}, {15, 16, 17, 18}}},
        {20, 1, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}, {16, 17, 18}}},
        {20, 10, {{10, 11, 12, 13, 14}, {15, 16, 17, 18}}},
        {20, 19, {{}}},  // the destination active: nothing left to list
        {7, 9, {{}}},    // an active index the GPS module reports past the plan
    };
    for (const LegsCase& c : cases) {
        setPlan(c.waypoints, c.active);
        const size_t pages = c.subPages.size();
        for (size_t p = 0; p < pages; ++p) {
            SCOPED_TRACE("N " + std::to_string(c.waypoints) + " active " +
                         std::to_string(c.active) + " sub-page " + std::to_string(p + 1));
            draw(boeing::kLegsPage, static_cast<uint32_t>(p));
            EXPECT_EQ(pageNumber(), std::to_string(p + 1) + "/" + std::to_string(pages));
            // The highlight depends on the sub-page and the plan's length, not on the rows: with
            // 20 waypoints and 19 active it is on although nothing is listed, and with 2 waypoints
            // it is off even when WP00 is listed.
            EXPECT_EQ(look->highlightFirstLine(), p == 0 && c.waypoints > 2);
            const std::vector<int>& listed = c.subPages[p];
            for (int row = 1; row <= 5; ++row) {
                SCOPED_TRACE("row " + std::to_string(row));
                if (static_cast<size_t>(row) > listed.size()) {
                    EXPECT_EQ(data(fmc::left(row)), "");
                    EXPECT_EQ(data(fmc::right(row)), "");
                    EXPECT_EQ(label(fmc::left(row)), "");
                    EXPECT_EQ(label(fmc::right(row)), "");
                    continue;
                }
                int i = listed[static_cast<size_t>(row) - 1];
                EXPECT_EQ(data(fmc::left(row)), waypointIdent(i));
                EXPECT_EQ(data(fmc::right(row)), "---/-----");
                if (i == 0) {
                    // The origin has no leg into it.
                    EXPECT_EQ(label(fmc::left(row)), "");
                    EXPECT_EQ(label(fmc::right(row)), "");
                    continue;
                }
                // Leg i - 1 is the one that ends at waypoint i, so the row of WP01 takes the
                // course of entry 0.
                EXPECT_EQ(label(fmc::left(row)), courseLabel(i - 1));
                // The active row shows 3, not the length of its leg; the others show the leg's
                // length cut to whole miles.
                int distance = i == c.active ? 3 : static_cast<int>(boeingtest::legDistance(i - 1));
                EXPECT_EQ(label(fmc::right(row)), std::to_string(distance) + " NM      ");
                EXPECT_EQ(centre(row), "") << "no plan view, no centre marks";
            }
            EXPECT_EQ(label(5), kDashes);
            EXPECT_EQ(label(11), kDashes);
            EXPECT_EQ(data(5), "<INDEX");
            EXPECT_EQ(data(11), "");
        }
    }
}

// A sub-page left from a longer plan becomes the last one of the shorter plan.
TEST_F(BoeingPages, LegsSubPageOfAShrunkPlanIsKeptWithinTheCount) {
    // All three plans have index 1 active. With 12 waypoints the rows are 1 to 10, so sub-page 2
    // is the last and starts at WP06; the case of 20 waypoints checks that a sub-page that still
    // exists is left alone.
    const struct {
        int waypoints;
        int subPages;
        const char* firstRow;
    } cases[] = {{7, 1, "WP01"}, {12, 2, "WP06"}, {20, 4, "WP16"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.waypoints);
        setPlan(20, 1);
        draw(boeing::kLegsPage, 3);
        ASSERT_EQ(data(0), "WP16");
        setPlan(c.waypoints, 1);
        // update() is called directly because draw() takes a sub-page and would replace the one
        // left over from the longer plan.
        look->update();
        const std::string count = std::to_string(c.subPages);
        EXPECT_EQ(pageNumber(), count + "/" + count);
        EXPECT_EQ(data(0), c.firstRow);
        // NEXT goes on from the shown sub-page: to the first.
        look->nextPageKey();
        draw(boeing::kLegsPage, look->pageIndex);
        EXPECT_EQ(pageNumber(), "1/" + count);
        EXPECT_EQ(data(0), "WP01");
    }
}

TEST_F(BoeingPages, CourseLabelCarriesTheDegreeByte) {
    setPlan(7, 1);
    draw(boeing::kLegsPage);
    // Entry 0's course 5.9 truncated, three digits, then the single byte 0xB0.
    EXPECT_EQ(label(0), std::string("  005") + '\xB0');
}

TEST_F(BoeingPages, PlanCentreModeMarksTheCentreAndSteps) {
    setPlan(7, 1);
    // The first value is the companion's mode, 2 for the plan view, and the second is the flight
    // plan index of the centre.
    publishSharedBlock(2, 3);
    draw(boeing::kLegsPage);
    EXPECT_EQ(data(11), "STEP>");
    for (int row = 1; row <= 5; ++row) {
        EXPECT_EQ(centre(row), row == 3 ? "<CTR>" : "") << row;
    }
    // Through the five listed waypoints (1-5), then back to row 1; never the destination 6.
    const int32_t walk[] = {4, 5, 1, 2, 3, 4, 5, 1};
    // The walk starts from centre 3, so the first press gives 4; each later press starts from the
    // centre the one before it wrote.
    for (int32_t expected : walk) {
        look->lineSelect(fmc::k6R);
        EXPECT_EQ(sharedCentre(), expected);
    }
    // A centre before the list starts at its first row.
    publishSharedBlock(2, 0);
    look->lineSelect(fmc::k6R);
    EXPECT_EQ(sharedCentre(), 1);
}

TEST_F(BoeingPages, StepNeverReachesTheDestinationOfAShortList) {
    setPlan(4, 1);  // rows WP01, WP02; WP03 is the destination
    publishSharedBlock(2, 1);
    draw(boeing::kLegsPage);
    const int32_t walk[] = {2, 1, 2, 1};
    for (int32_t expected : walk) {
        look->lineSelect(fmc::k6R);
        EXPECT_EQ(sharedCentre(), expected);
    }
    // Nothing listed (the destination active): nothing to centre on.
    setPlan(4, 3);
    publishSharedBlock(2, 1);
    draw(boeing::kLegsPage);
    look->lineSelect(fmc::k6R);
    EXPECT_EQ(sharedCentre(), 1);
}

TEST_F(BoeingPages, OtherCompanionModesShowNoCentreAndNoStep) {
    setPlan(7, 1);
    publishSharedBlock(1, 3);
    draw(boeing::kLegsPage);
    EXPECT_EQ(data(11), "");
    EXPECT_EQ(centre(3), "");
    look->lineSelect(fmc::k6R);
    EXPECT_EQ(sharedCentre(), 3);
}

// ---------------------------------------------------------------- keys on the stand-in's plan

class LegsKeys : public BoeingFlight {
  protected:
    void SetUp() override {
        BoeingFlight::SetUp();
        settle();
        show(boeing::kLegsPage);
        // These checks pin the layout the key tests count on: the plan is KSEA SEA OLM MALAY BTG
        // KPDX with SEA active, so row n on the first sub-page is flight plan index n.
        ASSERT_EQ(data(fmc::left(1)), "SEA");
        ASSERT_EQ(data(fmc::left(3)), "MALAY");
    }
};

TEST_F(LegsKeys, RowCopyThenTheActiveRowFliesDirect) {
    look->lineSelect(fmc::k3L);
    EXPECT_STREQ(look->getScratchpad(), "MALAY");
    EXPECT_TRUE(look->legsSelectionHeld);
    look->lineSelect(fmc::k1L);
    EXPECT_STREQ(look->getScratchpad(), "");
    EXPECT_FALSE(look->legsSelectionHeld);
    // SEA and OLM go, the turn point comes in before MALAY and is passed at once.
    EXPECT_EQ(route(), "KSEA T-P MALAY BTG KPDX");
    tick();
    // The turn point takes index 1 and MALAY moves to 2. The tick is needed because the GPS
    // sequences past the turn point only as time advances.
    EXPECT_EQ(gps->activeWaypoint(), 2);
    tick();
    EXPECT_EQ(data(fmc::left(1)), "MALAY");
    EXPECT_EQ(look->currentPage, boeing::kLegsPage);
}

TEST_F(LegsKeys, CloseUpDeletesExactlyTheWaypointsBetween) {
    // Starts the count afresh, so that the two deletions counted below are those of OLM and MALAY,
    // indices 2 and 3.
    gps->clearWrites();
    look->lineSelect(fmc::k4L);  // BTG, index 4
    look->lineSelect(fmc::k2L);  // OLM, index 2
    EXPECT_EQ(gps->countWrites("FlightPlanDeleteWaypoint"), 2);
    EXPECT_EQ(route(), "KSEA SEA BTG KPDX");
    EXPECT_STREQ(look->getScratchpad(), "");
    EXPECT_FALSE(look->legsSelectionHeld);
}

TEST_F(LegsKeys, ARowAfterTheCopiedOneOnlyDropsTheSelection) {
    // A selection can only close up the plan towards an earlier row. Row 4 comes after MALAY, so
    // the copy is discarded with no message and no change to the route.
    look->lineSelect(fmc::k3L);
    look->lineSelect(fmc::k4L);
    EXPECT_EQ(route(), "KSEA SEA OLM MALAY BTG KPDX");
    EXPECT_STREQ(look->getScratchpad(), "");
    EXPECT_FALSE(look->legsSelectionHeld);
    EXPECT_STREQ(look->getMessage(), "");
}

TEST_F(LegsKeys, ClearAfterACopyMakesTheEntryAnInsertion) {
    look->lineSelect(fmc::k3L);
    // The clear key turns MALAY into MALA and the Y restores it. The text is the same as before,
    // but the selection is gone, so it counts as typed and goes in before OLM instead of deleting
    // anything.
    look->clearKey();
    look->typeCharacter('Y');
    look->lineSelect(fmc::k2L);
    EXPECT_EQ(route(), "KSEA SEA MALAY OLM MALAY BTG KPDX");
    EXPECT_STREQ(look->getScratchpad(), "");
    EXPECT_EQ(look->currentPage, boeing::kLegsPage) << "back where the insertion started";
}

TEST_F(LegsKeys, TypedIdentIsInsertedBeforeTheRowAndOnTheActiveRowFlownTo) {
    type("BTG");
    look->lineSelect(fmc::k2L);
    EXPECT_EQ(route(), "KSEA SEA BTG OLM MALAY BTG KPDX");
    EXPECT_EQ(look->currentPage, boeing::kLegsPage);
    EXPECT_STREQ(look->getScratchpad(), "");

    type("OLM");
    look->lineSelect(fmc::k1L);
    EXPECT_EQ(route(), "KSEA T-P OLM SEA BTG OLM MALAY BTG KPDX");
    // No tick has run yet, so the turn point at index 1 is still active.
    EXPECT_EQ(gps->activeWaypoint(), 1);
    EXPECT_EQ(look->currentPage, boeing::kLegsPage);
}

TEST_F(LegsKeys, DeleteModeDeletesTheRowsWaypoint) {
    // Delete mode serves one key press: the row key ends it, and it must take precedence over
    // copying the ident.
    look->delKey();
    ASSERT_TRUE(look->isDeleteMode());
    look->lineSelect(fmc::k2L);
    EXPECT_EQ(route(), "KSEA SEA MALAY BTG KPDX");
    EXPECT_FALSE(look->isDeleteMode());
    EXPECT_STREQ(look->getScratchpad(), "") << "nothing copied";
}

TEST_F(LegsKeys, KeysThatDesignateNoWaypointChangeNothing) {
    // With an ident waiting in the scratchpad, a key that wrongly counted as a row would insert
    // BTG and change the route.
    type("BTG");
    for (int key : {fmc::k1R, fmc::k3R, fmc::k5R}) {
        look->lineSelect(key);
    }
    look->pageIndex = 1;  // beyond the plan's end
    // The first row of sub-page 2 would be index 1 + 5 = 6, one past KPDX at index 5.
    look->lineSelect(fmc::k1L);
    EXPECT_EQ(route(), "KSEA SEA OLM MALAY BTG KPDX");
    EXPECT_STREQ(look->getScratchpad(), "BTG");

    look->lineSelect(fmc::k6L);
    EXPECT_EQ(look->currentPage, boeing::kInitRefIndexPage);
}

TEST_F(LegsKeys, NoRowKeyWorksWithoutAPlan) {
    gps->setPlanActive(false);
    tick();
    ASSERT_FALSE(look->planActive);
    look->lineSelect(fmc::k2L);
    EXPECT_STREQ(look->getScratchpad(), "");
    EXPECT_FALSE(look->legsSelectionHeld);
}

TEST_F(LegsKeys, TheCopiedOriginStaysSelected) {
    // Not yet sequenced: 1L is the origin, flight plan index 0.
    setRoute({"VK1    SEA", "VK1    OLM", "WK1    MALAY", "VK1    BTG", "A      KPDX"}, 0);
    tick();
    tick();
    ASSERT_EQ(data(fmc::left(1)), "SEA");
    // Index 0 has to count as a real selection and not as no selection.
    look->lineSelect(fmc::k1L);
    EXPECT_STREQ(look->getScratchpad(), "SEA");
    EXPECT_TRUE(look->legsSelectionHeld);
    // A row after the copied origin: the selection is used up, nothing is inserted.
    look->lineSelect(fmc::k3L);
    EXPECT_EQ(route(), "SEA OLM MALAY BTG KPDX");
    EXPECT_STREQ(look->getScratchpad(), "");
    EXPECT_STREQ(look->getMessage(), "");

    // Copied and then flown to from the active row: direct to the origin itself.
    look->lineSelect(fmc::k1L);
    look->lineSelect(fmc::k1L);
    EXPECT_EQ(route(), "T-P SEA OLM MALAY BTG KPDX");
}

TEST_F(LegsKeys, ASelectionBeyondAShortenedPlanFliesNowhere) {
    look->lineSelect(fmc::k4L);  // BTG, index 4
    // The plan loses two waypoints elsewhere before the selection is used.
    setRoute({"A      KSEA", "VK1    SEA", "A      KPDX"}, 1);
    tick();
    tick();
    // Index 4 no longer exists in a plan of three waypoints: the key must neither insert nor
    // delete, yet it drops the selection.
    look->lineSelect(fmc::k1L);
    EXPECT_EQ(route(), "KSEA SEA KPDX");
    EXPECT_FALSE(look->legsSelectionHeld);
}

TEST_F(LegsKeys, SeveralMatchesAskForAChoiceAndComeBackToTheSubPage) {
    setRoute({"A      KSEA", "VK1    SEA", "VK1    OLM", "WK1    MALAY", "VK1    BTG", "VK1    SEA",
              "VK1    OLM", "A      KPDX"},
             1);
    tick();
    tick();
    // Sub-page index 1 starts at 1 + 5 = 6, the second OLM.
    show(boeing::kLegsPage, 1);
    ASSERT_EQ(data(fmc::left(1)), "OLM");
    type("TWN");
    look->lineSelect(fmc::k1L);  // index 6
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == boeing::kSelectWaypointPage; }));
    tick();
    // The choice page starts at its own first sub-page, so the LEGS sub-page has to be kept
    // elsewhere for the way back.
    EXPECT_EQ(look->pageIndex, 0u);
    look->lineSelect(fmc::k2R);
    EXPECT_EQ(look->currentPage, boeing::kLegsPage);
    EXPECT_EQ(look->pageIndex, 1u);
    EXPECT_EQ(gps->planWaypoint(6).ident, std::string("TWN"));
    EXPECT_STREQ(look->getScratchpad(), "");
}

}  // namespace
