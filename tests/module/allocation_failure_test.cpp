// A socket or FMC that cannot be allocated leaves its pointer null, and the next advancing
// tick tries again.
#include <gtest/gtest.h>

#include <string>

#include "airbus/airbus_fmc.h"
#include "gauge/log.h"
#include "gauge/module_state.h"
#include "loopback_server.h"
#include "module/module.h"
#include "serverlink/socket_manager.h"
#include "sim/simulator.h"
#include "tests/support/allocation_hook.h"
#include "tests/support/log_capture.h"

namespace {

using testsupport::failArrayAllocation;
using testsupport::failObjectAllocation;

class GaugeAllocationFailure : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        module::linkPort = server.boundPort();
        module::gaugeState(module::Look::Airbus) = module::GaugeState{};
        gauge::debugLogging = true;
        ASSERT_TRUE(simulator.install());
    }
    void TearDown() override {
        failArrayAllocation = 0;
        failObjectAllocation = 0;
        gauge::debugLogging = false;
        tick(gauge::kDisconnect);
        simulator.uninstall();
    }

    // Start reads the registry: keep logging on by giving it no file and setting it back.
    std::string tick(int32_t serviceId = gauge::kPreUpdate) {
        simulator.advanceTime(0.1);
        bool logging = gauge::debugLogging;
        captured.take();
        module::airbusGaugeHeader.callback(&module::airbusGaugeHeader, serviceId, 0);
        gauge::debugLogging = logging;
        return captured.take();
    }

    gaugetest::LoopbackServer server;
    sim::Simulator simulator;
    testsupport::LogCapture captured{gauge::setLogSink};
};

TEST_F(GaugeAllocationFailure, SocketIsTriedAgainAtTheNextTick) {
    tick();  // the start, which reads the debug setting
    tick(gauge::kDisconnect);
    gauge::debugLogging = true;

    failObjectAllocation = 1;  // the socket is the first object the tick allocates
    std::string log = tick();
    EXPECT_EQ(gauge::activeSocket, nullptr);
    EXPECT_NE(gauge::activeFmc, nullptr);
    EXPECT_NE(log.find("Creating socket..."), std::string::npos) << log;

    log = tick();
    EXPECT_NE(log.find("Creating socket..."), std::string::npos) << log;
    EXPECT_NE(gauge::activeSocket, nullptr);
    EXPECT_TRUE(server.accept(10000));
}

TEST_F(GaugeAllocationFailure, FmcWithoutScreenLinesCountsAsNotAllocated) {
    tick();
    tick(gauge::kDisconnect);
    gauge::debugLogging = true;

    failArrayAllocation = 1;  // the FMC's screen lines
    std::string log = tick();
    EXPECT_EQ(gauge::activeFmc, nullptr);
    EXPECT_NE(gauge::activeSocket, nullptr);
    EXPECT_NE(log.find("Create new FMC"), std::string::npos) << log;

    log = tick();
    EXPECT_NE(log.find("Create new FMC"), std::string::npos) << log;
    ASSERT_NE(gauge::activeFmc, nullptr);
    EXPECT_TRUE(static_cast<airbus::AirbusFMC*>(gauge::activeFmc)->valid());
}

}  // namespace
