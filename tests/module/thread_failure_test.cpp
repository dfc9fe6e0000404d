// A receive thread that cannot be created: the gauge callback must not let the exception out
// (the simulator would abort); it counts as a socket that could not be made, and the next tick
// tries again. Thread creation is made to fail by standing in for pthread_create, so this
// program is POSIX-only and holds nothing else.
#include <dlfcn.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "gauge/log.h"
#include "gauge/module_state.h"
#include "loopback_server.h"
#include "module/module.h"
#include "serverlink/socket_manager.h"
#include "sim/simulator.h"
#include "tests/support/log_capture.h"

namespace {
// Thread creations still to refuse.
std::atomic<int> refuseThreads{0};
}  // namespace

// Visible outside this program (the build hides symbols by default), so the C++ library's call
// reaches it.
extern "C" __attribute__((visibility("default"))) int pthread_create(
    pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument) {
    int left = refuseThreads.load();
    while (left > 0 && !refuseThreads.compare_exchange_weak(left, left - 1)) {
    }
    if (left > 0) {
        return EAGAIN;
    }
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    return next(thread, attributes, start, argument);
}

namespace {

class ThreadFailure : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        module::linkPort = server.boundPort();
        module::gaugeState(module::Look::Airbus) = module::GaugeState{};
        ASSERT_TRUE(simulator.install());
        // The start (it reads the debug setting) and a first link, then a panel without them.
        tick();
        ASSERT_TRUE(server.accept(10000));
        module::airbusGaugeHeader.callback(&module::airbusGaugeHeader, gauge::kDisconnect, 0);
        ASSERT_EQ(gauge::activeSocket, nullptr);
    }
    void TearDown() override {
        refuseThreads = 0;
        gauge::debugLogging = false;
        module::airbusGaugeHeader.callback(&module::airbusGaugeHeader, gauge::kDisconnect, 0);
        simulator.uninstall();
    }

    // One advancing tick with the log captured; logging stays on whatever the registry says.
    std::string tick() {
        simulator.advanceTime(0.1);
        gauge::debugLogging = true;
        testsupport::LogCapture capture(gauge::setLogSink);
        module::airbusGaugeHeader.callback(&module::airbusGaugeHeader, gauge::kPreUpdate, 0);
        std::string log = capture.take();
        gauge::debugLogging = true;
        return log;
    }

    static int occurrences(const std::string& log, const std::string& text) {
        int n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++n;
        }
        return n;
    }

    gaugetest::LoopbackServer server;
    sim::Simulator simulator;
};

TEST_F(ThreadFailure, CountsAsASocketCreationFailureAndIsRetriedAtTheNextTick) {
    // The tick makes the link (its first try) and, finding it not created, reconnects (its
    // second); both are refused.
    refuseThreads = 2;
    std::string log = tick();  // an exception out of here would end the program
    EXPECT_EQ(refuseThreads, 0) << "the link did not try to start its thread twice";
    ASSERT_NE(gauge::activeSocket, nullptr);
    EXPECT_FALSE(gauge::activeSocket->created);
    EXPECT_NE(gauge::activeFmc, nullptr) << "the tick went on to the FMC";
    EXPECT_EQ(occurrences(log, "InitSocket - Failed to create the receive thread"), 2) << log;
    EXPECT_EQ(occurrences(log, "Socket creation failure"), 2) << log;
    EXPECT_FALSE(server.connectionWaiting(300)) << "no thread, no connection";

    // The next tick's reconnect is refused too: still no exception, still not created.
    refuseThreads = 1;
    log = tick();
    EXPECT_EQ(refuseThreads, 0);
    EXPECT_FALSE(gauge::activeSocket->created);
    EXPECT_EQ(occurrences(log, "Socket creation failure"), 1) << log;

    log = tick();
    EXPECT_TRUE(gauge::activeSocket->created);
    EXPECT_NE(log.find("Socket creation successful"), std::string::npos) << log;
    ASSERT_TRUE(server.accept(10000));
    std::string page;
    ASSERT_TRUE(server.receiveWhileTicking([this] { tick(); }, page));
    EXPECT_EQ(page.rfind("PAGE:", 0), 0u) << page;
}

}  // namespace
