// When tavisk-cdu says what to check about a gauge that does not come.
#include "cdu/gauge_hints.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = cdu::GaugeHints::Clock;

TEST(CduGaugeHints, TellsOnceWhenNoGaugeCameAfterTheStart) {
    const Clock::time_point start = Clock::now();
    cdu::GaugeHints hints(start);
    EXPECT_EQ(hints.due(start + 14s), nullptr);
    EXPECT_EQ(hints.due(start + 15s), cdu::kStartHint);
    EXPECT_EQ(hints.due(start + 60s), nullptr);
    const std::string text = cdu::kStartHint;
    EXPECT_NE(text.find("aircraft"), std::string::npos);
    EXPECT_NE(text.find("Reconnect=1"), std::string::npos);
    EXPECT_NE(text.find("HKEY_CURRENT_USER\\SOFTWARE\\Orrimel\\TaviskMobile\\1.0"),
              std::string::npos);
}

TEST(CduGaugeHints, AGaugeInTimeSilencesTheStartHint) {
    const Clock::time_point start = Clock::now();
    cdu::GaugeHints hints(start);
    hints.gaugeConnected();
    EXPECT_EQ(hints.due(start + 20s), nullptr);
    // It went: the gone hint once, 5 s later, and only when it did not come back.
    hints.gaugeGone(start + 30s);
    EXPECT_EQ(hints.due(start + 34s), nullptr);
    EXPECT_EQ(hints.due(start + 35s), cdu::kGoneHint);
    EXPECT_EQ(hints.due(start + 40s), nullptr);
    hints.gaugeConnected();
    hints.gaugeGone(start + 50s);
    hints.gaugeConnected();
    EXPECT_EQ(hints.due(start + 60s), nullptr);
    const std::string text = cdu::kGoneHint;
    EXPECT_NE(text.find("simulator has\n  ended, or the aircraft with the gauge was unloaded"),
              std::string::npos);
}

}  // namespace

// A connected gauge is asked for its page after 10 s without one, and is silent when 5 s more
// bring none; a page at any time resets the watch, and ends a silence.
TEST(CduPageWatch, AsksAQuietGaugeAndSaysWhenItDoesNotAnswer) {
    using Event = cdu::PageWatch::Event;
    const Clock::time_point t0 = Clock::now();
    cdu::PageWatch watch(t0);
    struct Step {
        int seconds;
        int pages;
        Event expected;
    };
    const Step steps[] = {
        {1, 1, Event::None},                           // the first page
        {10, 1, Event::None},                          // 9 s quiet: not yet
        {11, 1, Event::Ask},                           // 10 s quiet: asked, once
        {12, 1, Event::None},   {12, 2, Event::None},  // answered: the watch starts again
        {21, 2, Event::None},   {22, 2, Event::Ask},
        {26, 2, Event::None},    // 4 s without an answer
        {27, 2, Event::Silent},  // 5 s: silent
        {40, 2, Event::None},    // not asked again while silent, nor said twice
        {80, 2, Event::None},   {81, 3, Event::Back},  // a page: back
        {82, 4, Event::None},   {92, 4, Event::Ask},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(watch.update(step.pages, t0 + std::chrono::seconds(step.seconds)), step.expected)
            << "at " << step.seconds << " s with " << step.pages << " pages";
    }
}
