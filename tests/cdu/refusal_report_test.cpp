// The console under a flood of connections on the gauge's port: one line, then a count at most
// every few seconds, none lost.
#include "cdu/refusal_report.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::chrono_literals;
using cdu::RefusalReport;

TEST(CduRefusalReport, TellsTheFirstThenCountsTheRest) {
    RefusalReport report;
    const auto start = RefusalReport::Clock::now();
    EXPECT_EQ(report.refused("it sent an HTTP request", start),
              "tavisk-cdu: closed a connection on the gauge's port: it sent an HTTP request");
    // 380 in 23 s, as a page flooding the port made them: every one is counted once.
    int lines = 0;
    int counted = 1;
    auto count = [&](const std::string& line) {
        if (!line.empty()) {
            ++lines;
            counted += std::stoi(line.substr(std::string("tavisk-cdu: closed ").size()));
        }
    };
    for (int i = 1; i < 380; ++i) {
        count(report.refused(i % 2 ? "it sent an HTTP request" : "it sent no page of the gauge",
                             start + i * 60ms));
    }
    EXPECT_EQ(lines, 4);  // after 5, 10, 15 and 20 s
    const std::string last = report.due(start + 30s);
    EXPECT_EQ(last,
              "tavisk-cdu: closed 43 more connections on the gauge's port (the last: it "
              "sent an HTTP request)");
    count(last);
    EXPECT_EQ(counted, 380);
    EXPECT_EQ(report.due(start + 60s), "");
    // Quiet for a while, the next one is told whole again.
    EXPECT_EQ(report.refused("it sent no page of the gauge", start + 60s),
              "tavisk-cdu: closed a connection on the gauge's port: it sent no page of the gauge");
    EXPECT_EQ(report.refused("it sent no page of the gauge", start + 61s), "");
    EXPECT_EQ(report.due(start + 64s), "");
    EXPECT_EQ(report.due(start + 65s),
              "tavisk-cdu: closed 1 more connection on the gauge's port (the last: it sent no page "
              "of the gauge)");
}

}  // namespace
