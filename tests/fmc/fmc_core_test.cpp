// The FMC base: colours and brightness, the scratchpad, autotune, the per-update work and the
// presence variable. A minimal look stands in for the two real ones.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "fmc/fmc.h"
#include "gauge/gauge_api.h"
#include "tests/support/stand_in.h"

namespace {

// Exercises the FMC base class through a look whose hooks are empty or only count their calls. The
// fixture installs a simulator first and builds the look on top of it, so each test starts with a
// fresh pair. Tests either call one method directly or set the simulator's time and go through
// update(), then read the look's public fields, the recorded key events or the presence variable.
// Wire colours and display colours are kept apart: changing a wire colour shows only after a
// recompute. The last test leaves the simulator out altogether.
constexpr uint32_t kNav1Frequency = 65708;
constexpr uint32_t kVor1Course = 65716;

class MinimalLook : public fmc::FMC {
  public:
    // Clearing and colouring touch the line arrays, so both wait until allocateLines() has
    // succeeded. Recomputing comes second because clearScreen() sets only the wire colours. A
    // failure is kept in ok, since a gtest ASSERT cannot be used in a constructor; whoever builds
    // a look has to check it.
    MinimalLook() {
        ok = allocateLines();
        if (ok) {
            clearScreen();
            recomputeDisplayColours();
        }
    }
    bool highlightFirstLine() override { return false; }
    void lineSelect(int) override {}
    void clearKey() override {}
    void renderPage() override {
        ++renders;
        clearScreen();
    }
    void syncFlightPlan() override { ++syncs; }
    void functionKey(fmc::FunctionKey) override {}
    int32_t pageFor(fmc::PageRole) const override { return 0; }

    bool ok = false;
    int renders = 0;
    int syncs = 0;
};

// Member order matters here: members are destroyed in reverse, so the look goes first, while the
// simulator it writes its presence variable to is still installed.
class FmcCore : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(simulator.ok());
        look = std::make_unique<MinimalLook>();
        ASSERT_TRUE(look->ok);
    }

    testsupport::InstalledSimulator simulator;
    std::unique_ptr<MinimalLook> look;
};

// A colour carries one component in each of its three low bytes; expected holds the same layout
// after scaling.
struct ScaleCase {
    float brightness;
    uint32_t colour;
    uint32_t expected;
};

// Each component is multiplied by the brightness, truncated, then held within 10 to 255. For
// example 0x96 is 150, and 150 * 0.5 = 75 = 0x4B. The floor applies even at brightness 0, so a
// line never goes fully black.
TEST_F(FmcCore, ScaleColourClampsEachComponentBetweenTenAnd255) {
    const ScaleCase cases[] = {
        {1.0f, 0x0000FF00, 0x000AFF0A},  // components 0 become 10
        {1.0f, 0x00FFFFFF, 0x00FFFFFF},
        {1.0f, 0x000B0C0D, 0x000B0C0D},  // just above the floor stays
        {0.5f, 0x001496FF, 0x000A4B7F},  // 127.5 -> 127, 75, 10 -> 10
        {1.8f, 0x00806565, 0x00E6B5B5},  // 181.8 -> 181, 230.4 -> 230
        {1.8f, 0x00FF0606, 0x00FF0A0A},  // 10.8 truncates to 10, 459 clamps to 255
        {0.0f, 0x00FFFFFF, 0x000A0A0A},
    };
    for (const ScaleCase& c : cases) {
        // Set directly rather than through adjustBrightness(), so that only the scaling is under
        // test and the exact factor is known.
        look->brightness = c.brightness;
        EXPECT_EQ(look->scaleColour(c.colour), c.expected)
            << "brightness " << c.brightness << " colour " << std::hex << c.colour;
    }
}

// The step is added to the brightness, the sum is held within 0 to 1.8, and the display colours
// are recomputed in the same call. At 1.8 the component 0x80 gives 128 * 1.8 = 230.4, cut to 230 =
// 0xE6.
TEST_F(FmcCore, AdjustBrightnessClampsAndRecomputesEveryDisplayColour) {
    look->dataLines[3].colour = 0x00808080;
    look->labelLines[7].colour = 0x00808080;
    look->extraColours[2].colour = 0x00808080;

    look->adjustBrightness(1.0f);
    EXPECT_FLOAT_EQ(look->brightness, 1.8f);
    EXPECT_EQ(look->getDataLineDisplayColour(3), 0x00E6E6E6u);
    EXPECT_EQ(look->getLabelLineDisplayColour(7), 0x00E6E6E6u);
    EXPECT_EQ(look->getExtraDisplayColour3(), 0x00E6E6E6u);
    EXPECT_EQ(look->getDataLineColour(3), 0x00808080u) << "the wire colour is not scaled";

    look->adjustBrightness(-0.3f);
    EXPECT_NEAR(look->brightness, 1.5f, 1e-6);

    // 1.5 - 5.0 is held at 0, where every component falls to the floor of 10. All lines then share
    // one display colour whatever their wire colour, which lets the loop check all twelve without
    // setting them up.
    look->adjustBrightness(-5.0f);
    EXPECT_FLOAT_EQ(look->brightness, 0.0f);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(look->getDataLineDisplayColour(i), 0x000A0A0Au) << i;
        EXPECT_EQ(look->getLabelLineDisplayColour(i), 0x000A0A0Au) << i;
    }
    EXPECT_EQ(look->getExtraDisplayColour1(), 0x000A0A0Au);
    EXPECT_EQ(look->getExtraDisplayColour2(), 0x000A0A0Au);
    EXPECT_EQ(look->getExtraDisplayColour3(), 0x000A0A0Au);
}

// clearScreen() resets the text and the wire colour to green but leaves the display colour alone.
// Code that clears must recompute before the new colour can be seen.
TEST_F(FmcCore, ClearingKeepsTheOldDisplayColourUntilRecomputed) {
    look->dataLines[0].colour = 0x00FFFFFF;
    look->recomputeDisplayColours();
    std::strcpy(look->dataLines[0].text, "X");
    look->clearScreen();
    EXPECT_STREQ(look->getDataLine(0).text, "");
    EXPECT_EQ(look->getDataLineColour(0), fmc::kGreen);
    EXPECT_EQ(look->getDataLineDisplayColour(0), 0x00FFFFFFu);
    look->recomputeDisplayColours();
    EXPECT_EQ(look->getDataLineDisplayColour(0), 0x000AFF0Au);
}

// The scratchpad holds 49 characters, and further ones are dropped without disturbing those
// already there. The fiftieth typed here has i = 49, and 49 % 26 = 23 gives 'X'; had the oldest
// character been pushed out instead, the text would start with 'B'.
TEST_F(FmcCore, TypingFiftyCharactersKeepsTheFirstFortyNine) {
    std::string typed;
    for (int i = 0; i < 50; ++i) {
        char c = static_cast<char>('A' + i % 26);
        typed += c;
        look->typeCharacter(c);
    }
    EXPECT_EQ(std::string(look->getScratchpad()), typed.substr(0, 49));
    look->typeCharacter('Z');
    EXPECT_EQ(std::strlen(look->getScratchpad()), 49u);
}

// Without an ILS frequency the toggle is refused and leaves a message, so autotuneOn being true
// implies that there was a frequency to tune when it was armed.
TEST_F(FmcCore, AutotuneNeedsAFrequencyToArm) {
    look->toggleAutotune();
    EXPECT_FALSE(look->autotuneOn);
    EXPECT_STREQ(look->getMessage(), "ENTER ILS FREQ");

    look->ilsFrequency = 110.9f;
    look->toggleAutotune();
    EXPECT_TRUE(look->autotuneOn);
}

TEST_F(FmcCore, AutotuneTunesOnceBelowThirtyMilesUntilSelectedAgain) {
    look->ilsFrequency = 110.9f;
    look->ilsCourse = 274;
    look->toggleAutotune();

    // A distance of 0 would pass the distance test, so the inactive plan is the only thing holding
    // the tuning back here.
    look->totalDistance = 0.0f;
    look->applyAutotune();
    EXPECT_EQ(simulator->keyEventCount(), 0u) << "no plan, no destination to be near";

    look->planActive = true;
    look->totalDistance = 30.0f;
    look->applyAutotune();
    EXPECT_EQ(simulator->keyEventCount(), 0u) << "30.0 NM is not below 30";

    look->totalDistance = 29.9f;
    look->applyAutotune();
    auto events = simulator->keyEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, kNav1Frequency);
    // The frequency is sent as BCD without its leading 1: 110.90 becomes the digits 10.90, hence
    // 0x1090.
    EXPECT_EQ(events[0].value, 0x1090u);
    EXPECT_EQ(events[1].id, kVor1Course);
    EXPECT_EQ(events[1].value, 274u);
    EXPECT_EQ(simulator->navFrequencyBcd(1), 0x1090u) << "the stand-in radio follows the event";

    // The done flag, not the distance, stops a repeat: getting nearer does not send the events
    // again.
    look->applyAutotune();
    look->totalDistance = 5.0f;
    look->applyAutotune();
    EXPECT_EQ(simulator->keyEventCount(), 2u) << "tuned once per selection";

    look->toggleAutotune();  // off: clears the done flag
    EXPECT_FALSE(look->autotuneOn);
    EXPECT_FALSE(look->autotuneDone);
    look->applyAutotune();
    EXPECT_EQ(simulator->keyEventCount(), 2u) << "off does not tune";

    look->toggleAutotune();  // on again: armed anew
    look->applyAutotune();
    // Each tuning with a course sends two events, frequency then course, so the second selection
    // brings the count from 2 to 4.
    EXPECT_EQ(simulator->keyEventCount(), 4u);
}

TEST_F(FmcCore, AutotuneWithoutCourseSendsOnlyTheFrequency) {
    look->ilsFrequency = 109.3f;
    // A course of -1 stands for none, so no course event may go out. The tuning is reached through
    // update() here, which shows that the regular update applies the autotune without a separate
    // call.
    look->ilsCourse = -1;
    look->toggleAutotune();
    look->planActive = true;
    look->totalDistance = 10.0f;
    look->update();
    auto events = simulator->keyEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, kNav1Frequency);
    EXPECT_EQ(events[0].value, 0x0930u);
    EXPECT_TRUE(look->autotuneDone);
}

// A sync runs only when the last sync time + 0.5 is below the current time, and the last time
// starts at 0. The sync at 0.6 moves the limit to 1.1, so 1.0 is too early and 1.2 is not. Drawing
// has no such limit: six updates give six renders.
TEST_F(FmcCore, UpdateDrawsEveryTimeAndSyncsAtMostEveryHalfSecond) {
    simulator->setSimTime(0.0);
    look->update();
    EXPECT_EQ(look->renders, 1);
    EXPECT_EQ(look->syncs, 0) << "0 + 0.5 is not below 0";

    simulator->setSimTime(0.5);
    look->update();
    EXPECT_EQ(look->syncs, 0) << "the comparison is strict";

    simulator->setSimTime(0.6);
    look->update();
    EXPECT_EQ(look->syncs, 1);

    simulator->setSimTime(1.0);
    look->update();
    EXPECT_EQ(look->syncs, 1);

    simulator->setSimTime(1.2);
    look->update();
    look->update();  // time stands still: no second sync
    EXPECT_EQ(look->syncs, 2);
    EXPECT_EQ(look->renders, 6);
}

TEST_F(FmcCore, PresenceVariableLivesExactlyAsLongAsTheFmc) {
    EXPECT_EQ(simulator.named(fmc::kPresenceVariable), 3735928559.0);
    // Destroys the FMC while the simulator stays installed, so the variable can still be read
    // afterwards and must have been set back to 0 by the destruction itself.
    look.reset();
    EXPECT_EQ(simulator.named(fmc::kPresenceVariable), 0.0);
}

// A plain TEST, so no fixture installs a simulator before the look is built.
TEST(FmcWithoutSimulator, WorksWithoutAFunctionTable) {
    // Before the simulator has filled the import table every call into it is a no-op.
    MinimalLook look;
    ASSERT_TRUE(look.ok);
    look.update();
    look.ilsFrequency = 110.9f;
    look.toggleAutotune();
    look.planActive = true;
    look.applyAutotune();
    // The done flag is set even though no event could reach a radio: it records that tuning was
    // carried out, not that anything received it.
    EXPECT_TRUE(look.autotuneDone);
    EXPECT_EQ(look.renders, 1);
}

}  // namespace
