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
