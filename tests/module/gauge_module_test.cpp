// The two gauges' lifecycle: tick gate, start, creation, page traffic and disconnect, run
// in-process against the simulator stand-in and a loopback server.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "airbus/airbus_fmc.h"
#include "boeing/boeing_fmc.h"
#include "gauge/log.h"
#include "gauge/module_state.h"
#include "loopback_server.h"
#include "module/module.h"
#include "serverlink/look_socket.h"
#include "sim/panel.h"
#include "sim/simulator.h"
#include "tests/support/log_capture.h"
#include "tests/support/system.h"

namespace {

using gauge::GaugeHeader;

// Lines of a captured log, split at newlines.
bool appearsInOrder(const std::string& log, std::initializer_list<const char*> lines) {
    // Holds the position just past the last match, so each wanted line must come after the one
    // before it, while other log lines may stand between them.
    size_t at = 0;
    for (const char* line : lines) {
        // The added newline ties a hit to the end of a log line, and the check below ties it to
        // the start. A line with more text before or after the wanted words therefore fails.
        size_t found = log.find(std::string(line) + "\n", at);
        if (found == std::string::npos || (found != 0 && log[found - 1] != '\n')) {
            return false;
        }
        // Steps over the line and its newline. With the log "a\nb\n", finding "a" at 0 moves the
        // position to 2, where "b" starts.
        at = found + std::strlen(line) + 1;
    }
    return true;
}

// The module keeps its state in globals that outlive a test, so SetUp puts them back to the
// unstarted state and TearDown ends the live objects. Tests drive the gauges through their
// callbacks and judge them by log, simulator call counts, globals and what the server receives.
class GaugeModuleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        setDebug(1);
        // Must be set before the first tick, which creates the link, because the server's port
        // differs from run to run.
        module::linkPort = server.boundPort();
        resetModule();
        ASSERT_TRUE(simulator.install());
    }

    void TearDown() override {
        // End whatever a test left running, quietly.
        gauge::debugLogging = false;
        // Skipped when the test has already disconnected. The Airbus header will do whichever
        // gauge made the objects, since a disconnect of either ends both.
        if (gauge::activeSocket != nullptr || gauge::activeFmc != nullptr) {
            service(module::airbusGaugeHeader, gauge::kDisconnect);
        }
        // Comes after the disconnect, so that the gauge still has the simulator installed while it
        // shuts down.
        simulator.uninstall();
    }

    void setDebug(uint32_t value) {
        // The gauge reads this value at its start, so a test can still change it after SetUp as
        // long as nothing has ticked.
        registry.setDword(platform::RegistryRoot::CurrentUser,
                          "SOFTWARE\\Orrimel\\TaviskMobile\\1.0", "Debug", value);
    }

    static void resetModule() {
        // Clears the started flag and the last tick time. A leftover time would close the tick
        // gate, because the new simulator begins at 0 again.
        module::gaugeState(module::Look::Airbus) = module::GaugeState{};
        module::gaugeState(module::Look::Boeing) = module::GaugeState{};
        gauge::sharedData = nullptr;
        gauge::debugLogging = true;
        // These two are checked and not cleared: they point to live objects, and nulling them
        // would lose those objects with their connection. A failure here means the test before did
        // not end its gauge.
        ASSERT_EQ(gauge::activeFmc, nullptr);
        ASSERT_EQ(gauge::activeSocket, nullptr);
    }

    static void service(GaugeHeader& header, int32_t serviceId) {
        header.callback(&header, serviceId, 0);
    }

    // One frame of the panel with simulation time moved on.
    void tick(GaugeHeader& header, double seconds = 0.1) {
        // Time moves before the service call, since an event at an unchanged time is gated and
        // does no work.
        simulator.advanceTime(seconds);
        service(header, gauge::kPreUpdate);
    }

    // Ticks until the server has the gauge's connection and a page message arrives.
    bool nextPage(GaugeHeader& header, std::string& page) {
        // Needs a connection already accepted, as receive returns false at once without one. The
        // 200 rounds of up to 50 ms give about 10 s of waiting and move simulation time on by 20
        // s.
        for (int i = 0; i < 200; ++i) {
            tick(header);
            if (server.receive(page, 50)) {
                return true;
            }
        }
        return false;
    }

    // Members are destroyed in reverse order after TearDown, so the log capture goes first and the
    // server, which the link talks to, goes last.
    gaugetest::LoopbackServer server;
    sim::Simulator simulator;
    testsupport::TestRegistry registry{::testing::TempDir()};
    testsupport::LogCapture captured{gauge::setLogSink};
};

TEST_F(GaugeModuleTest, WorksOnlyWhenSimulationTimeAdvances) {
    GaugeHeader& airbus = module::airbusGaugeHeader;
    // Takes time from 0 to 1.0, which passes the gate, creates both objects and leaves 1.0 as the
    // value the cases below start from.
    tick(airbus, 1.0);
    ASSERT_NE(gauge::activeFmc, nullptr);
    ASSERT_NE(gauge::activeSocket, nullptr);
    EXPECT_EQ(module::gaugeState(module::Look::Airbus).lastTickValue, 1.0);

    // Every service event reads the time once; a gated event does nothing more.
    struct Case {
        const char* what;
        double time;
        bool works;
    };
    // The rows depend on their order. The gate compares with the last time that passed, not the
    // last time seen: 1.0, 0.5 and 0.99 all fail against 1.0, 1.05 passes and is stored, 0.0 fails
    // without lowering it, and 1.2 passes against 1.05. Had 0.5 been stored, 0.99 would have
    // passed.
    const Case cases[] = {
        {"same time", 1.0, false},
        {"time backwards (situation reloaded)", 0.5, false},
        {"still behind the last tick", 0.99, false},
        {"moved on", 1.05, true},
        {"far back", 0.0, false},
        {"past the last tick again", 1.2, true},
    };
    for (const Case& c : cases) {
        simulator.setSimTime(c.time);
        // Three events share one time. In a working row the first one uses that time up, so the
        // next two find it unchanged and are gated like those in the other rows.
        for (int32_t id : {gauge::kPreUpdate, gauge::kPostUpdate, gauge::kPreDraw}) {
            // The counters run for the whole test, so each event is measured as a difference.
            uint64_t calls = simulator.callCount();
            uint64_t timeReads = simulator.lookupCount(gauge::kSimulationTime);
            service(airbus, id);
            uint64_t made = simulator.callCount() - calls;
            bool first = id == gauge::kPreUpdate;
            if (c.works && first) {
                // One call is the clock read, so anything above one is work done after the gate.
                EXPECT_GT(made, 1u) << c.what;
            } else {
                EXPECT_EQ(made, 1u) << c.what << ", service " << id;
                EXPECT_EQ(simulator.lookupCount(gauge::kSimulationTime) - timeReads, 1u);
            }
        }
    }
    // The last row that passed was 1.2, so the gated rows have left no trace in the stored value.
    EXPECT_EQ(module::gaugeState(module::Look::Airbus).lastTickValue, 1.2);
}

TEST_F(GaugeModuleTest, PausedSimulationSendsNoPages) {
    GaugeHeader& airbus = module::airbusGaugeHeader;
    tick(airbus);
    ASSERT_TRUE(server.accept(10000));
    std::string page;
    ASSERT_TRUE(nextPage(airbus, page));
    EXPECT_EQ(page.rfind("PAGE:MENU:SELECT DESIRED SYSTEM:", 0), 0u) << page;

    // Paused: service events keep coming, each reads the clock and stops there.
    simulator.setPaused(true);
    for (int i = 0; i < 20; ++i) {
        simulator.advanceTime(0.1);
        uint64_t calls = simulator.callCount();
        service(airbus, gauge::kPreUpdate);
        service(airbus, gauge::kPostDraw);
        // Two service events make two clock reads, so neither got past the gate although
        // advanceTime was called.
        EXPECT_EQ(simulator.callCount() - calls, 2u);
    }
    EXPECT_FALSE(server.receive(page, 300)) << "page sent while paused: " << page;

    // Keys still work while paused: the link sends the changed scratchpad itself.
    ASSERT_TRUE(server.send(std::string("btnA") + '\x1f' + "clear"));
    // The key and its text are joined by the byte 0x1F, added as a separate char: in a single
    // literal such as "\x1fclear" the escape would also take the c as a hex digit.
    ASSERT_TRUE(server.send(std::string("btnA") + '\x1f' + "Q"));
    bool sawQ = false;
    // Reads past pages that the clear may have caused. Nothing ticks in this loop, so the page can
    // only come from the link, and the loop gives up at the first 10 s without a message.
    while (!sawQ && server.receive(page, 10000)) {
        sawQ = page.rfind("PAGE:MENU:Q:", 0) == 0;
    }
    EXPECT_TRUE(sawQ) << page;
}

TEST_F(GaugeModuleTest, FirstStartIsLoggedEvenWithDebugOff) {
    setDebug(0);
    // Drops what was logged so far, so the comparison below covers only this start.
    captured.take();
    tick(module::boeingGaugeHeader);
    // A second tick shows that the start line is not repeated.
    tick(module::boeingGaugeHeader);
    service(module::boeingGaugeHeader, gauge::kDisconnect);
    std::string log = captured.take();
    // The comparison is with the whole log: neither the creation of the objects, nor the second
    // tick, nor the disconnect may add a line when Debug is 0.
    EXPECT_EQ(log, "--- Boeing Data Collector Mobile starting !!\n");
    EXPECT_FALSE(gauge::debugLogging);
}

TEST_F(GaugeModuleTest, StartLogsTheWholeSequenceWithDebugOn) {
    alignas(8) unsigned char block[128] = {};
    const int32_t mode = 2;
    // The mode is a 32-bit integer at byte 52 of the block, the place sharedMode() reads. It is
    // copied in because the block is a plain byte array.
    std::memcpy(block + 52, &mode, sizeof mode);
    simulator.publish("NUXA_SHARED_DATA", block);

    captured.take();
    tick(module::airbusGaugeHeader);
    std::string log = captured.take();

    char shared[64];
    // The text must match the log letter for letter, its spelling included. The address is in
    // upper-case hex without prefix or padding, at most 16 digits, so the line fits the 64 bytes.
    std::snprintf(shared, sizeof shared, "SharedData initalized : %" PRIXPTR,
                  reinterpret_cast<uintptr_t>(block));
    EXPECT_TRUE(appearsInOrder(log, {"--- Airbus Data Collector Mobile starting !!", shared,
                                     "Creating socket...", "Create new FMC"}))
        << log;
    EXPECT_TRUE(gauge::debugLogging);
    EXPECT_EQ(gauge::sharedData, block);
    EXPECT_EQ(gauge::sharedMode(), 2);
}

TEST_F(GaugeModuleTest, MissingDebugValueSwitchesLoggingOff) {
    // Removes the Debug value that SetUp wrote, so the start finds none and treats it as 0.
    registry.clear();
    captured.take();
    tick(module::airbusGaugeHeader);
    std::string log = captured.take();
    EXPECT_EQ(log, "--- Airbus Data Collector Mobile starting !!\n");
    // No block was published in this test, and the gauge still creates its FMC without one.
    EXPECT_EQ(gauge::sharedData, nullptr);
    EXPECT_NE(gauge::activeFmc, nullptr);
}

TEST_F(GaugeModuleTest, DisconnectBeforeAnyTickOnlyLogsTheEnd) {
    captured.take();
    service(module::airbusGaugeHeader, gauge::kPreUpdate);  // time still 0: gated
    service(module::airbusGaugeHeader, gauge::kDisconnect);
    std::string log = captured.take();
    // No start has run, so the setting was never read and logging is still on from resetModule.
    // That is why the end line appears here but not in the test with Debug off.
    EXPECT_EQ(log, "Airbus Data Collector Gauge Mobile end...\n");
    EXPECT_EQ(gauge::activeFmc, nullptr);
    EXPECT_EQ(gauge::activeSocket, nullptr);
    EXPECT_FALSE(module::gaugeState(module::Look::Airbus).gaugeStarted);
    EXPECT_FALSE(server.connectionWaiting(0));
}

TEST_F(GaugeModuleTest, ReconnectedPanelCreatesNewObjectsWithoutStartingAgain) {
    GaugeHeader& airbus = module::airbusGaugeHeader;
    tick(airbus);
    // The link is accepted before the disconnect so that the server holds the connection whose
    // closing is checked below.
    ASSERT_TRUE(server.accept(10000));

    captured.take();
    service(airbus, gauge::kDisconnect);
    std::string log = captured.take();
    EXPECT_TRUE(appearsInOrder(log, {"Airbus Data Collector Gauge Mobile end...",
                                     "Socket Manager destroyed", "FMC deleted"}))
        << log;
    EXPECT_EQ(gauge::activeFmc, nullptr);
    EXPECT_EQ(gauge::activeSocket, nullptr);
    // Pages sent before the disconnect may still be unread; closedByPeer throws them away until it
    // meets the close.
    EXPECT_TRUE(server.closedByPeer(10000)) << "link still open after disconnect";

    captured.take();
    tick(airbus);
    log = captured.take();
    // The started flag outlives the disconnect while the two objects do not, so this tick creates
    // them again but skips the start.
    EXPECT_EQ(log.find("starting !!"), std::string::npos) << log;
    EXPECT_TRUE(appearsInOrder(log, {"Creating socket...", "Create new FMC"})) << log;
    EXPECT_NE(gauge::activeFmc, nullptr);
    // Accepting also empties the server's buffer, so the page read below belongs to the new link.
    ASSERT_TRUE(server.accept(10000)) << "the new link did not connect";
    std::string page;
    ASSERT_TRUE(nextPage(airbus, page));
    EXPECT_EQ(page.rfind("PAGE:MENU:", 0), 0u) << page;
}

// An aircraft change in a loaded library: the old aircraft's companion gauge frees its block at
// the disconnect and the new one publishes another. The module must drop the old pointer with
// the panel and take the new block at the next connection, whichever look comes next.
TEST_F(GaugeModuleTest, CompanionBlockIsLookedUpAgainAfterEachPanelConnection) {
    alignas(8) unsigned char first[128] = {};
    alignas(8) unsigned char second[128] = {};
    const int32_t firstMode = 1;
    const int32_t secondMode = 2;
    std::memcpy(first + 52, &firstMode, sizeof firstMode);
    std::memcpy(second + 52, &secondMode, sizeof secondMode);

    simulator.publish("NUXA_SHARED_DATA", first);
    tick(module::airbusGaugeHeader);
    ASSERT_EQ(gauge::sharedData, first);
    EXPECT_EQ(gauge::sharedMode(), 1);

    service(module::airbusGaugeHeader, gauge::kDisconnect);
    EXPECT_EQ(gauge::sharedData, nullptr) << "the old aircraft's block outlived its panel";
    simulator.publish("NUXA_SHARED_DATA", second);

    captured.take();
    tick(module::boeingGaugeHeader);
    char line[64];
    std::snprintf(line, sizeof line, "SharedData initalized : %" PRIXPTR,
                  reinterpret_cast<uintptr_t>(second));
    EXPECT_TRUE(appearsInOrder(captured.take(), {line})) << "no lookup at the new connection";
    EXPECT_EQ(gauge::sharedData, second);
    EXPECT_EQ(gauge::sharedMode(), 2);
    // Writes through the pointer the module holds now. The value lands at byte 84, so reading that
    // place in both blocks tells which one was used.
    gauge::setCentreWaypoint(7);
    int32_t written = 0;
    std::memcpy(&written, second + 84, sizeof written);
    EXPECT_EQ(written, 7);
    // The first block is a local array that still exists, so a stray write would show as a 7 here
    // and not as a crash.
    std::memcpy(&written, first + 84, sizeof written);
    EXPECT_EQ(written, 0) << "a write reached the freed block";

    // An aircraft without a companion gauge: no block, nothing kept from before.
    service(module::boeingGaugeHeader, gauge::kDisconnect);
    // Withdraws the block, so the lookup at the next connection finds nothing, and the mode then
    // reads as 0.
    simulator.publish("NUXA_SHARED_DATA", nullptr);
    tick(module::airbusGaugeHeader);
    EXPECT_EQ(gauge::sharedData, nullptr);
    EXPECT_EQ(gauge::sharedMode(), 0);
}

// Aircraft changes in one loaded library, as a simulator makes them: each new aircraft's
// companion gauge publishes a block of its own on the heap and frees it with its panel. The
// F-PLN page (Airbus) writes the block and the LEGS page (Boeing) reads it; under ASan a pointer
// kept from the aircraft before is a use-after-free, and in any build its writes miss the
// new block.
TEST_F(GaugeModuleTest, AircraftChangesUseOnlyTheCurrentAircraftsBlock) {
    struct Aircraft {
        GaugeHeader* header;
        const char* key;
        const char* title;
        const char* planShown;  // a waypoint of the built-in plan on that page
    };
    const Aircraft airbus{&module::airbusGaugeHeader, "btnA_FPLN", "PAGE:F-PLN:", "KPDX"};
    const Aircraft boeing{&module::boeingGaugeHeader, "btnB_legs", "LEGS:", "!SEA:"};
    // Every change of look and both looks after themselves.
    const Aircraft changes[] = {airbus, boeing, airbus, airbus, boeing, boeing, airbus, boeing};
    gauge::debugLogging = false;

    for (size_t n = 0; n < std::size(changes); ++n) {
        SCOPED_TRACE("aircraft " + std::to_string(n + 1));
        const Aircraft& aircraft = changes[n];
        // make_unique fills the array with zeros, so the centre at byte 84 starts at 0 and the 1
        // expected later must have been written by the page.
        auto block = std::make_unique<unsigned char[]>(128);
        const int32_t centreMode = 2;
        std::memcpy(block.get() + 52, &centreMode, sizeof centreMode);
        simulator.publish("NUXA_SHARED_DATA", block.get());

        tick(*aircraft.header);
        ASSERT_TRUE(server.accept(10000));
        // The key is sent once for each aircraft; the ticks below then draw its page until the
        // plan shows.
        ASSERT_TRUE(server.send(aircraft.key));
        // The page of that key, drawn with the plan synced.
        std::string page;
        bool shown = false;
        for (int i = 0; i < 400 && !shown; ++i) {
            tick(*aircraft.header);
            // Takes all waiting pages, and each one sets the result anew, so the newest page
            // decides. An early page with the title but not yet the waypoint does not end the
            // loop.
            while (server.receive(page, 5)) {
                shown = page.find(aircraft.title) != std::string::npos &&
                        page.find(aircraft.planShown) != std::string::npos;
            }
        }
        ASSERT_TRUE(shown) << "last page: " << page;
        EXPECT_EQ(gauge::sharedData, block.get());
        // Only the Airbus page writes the centre, so the Boeing rounds check the pointer alone.
        if (aircraft.header == airbus.header) {
            int32_t centre = 0;
            std::memcpy(&centre, block.get() + 84, sizeof centre);
            EXPECT_EQ(centre, 1) << "the F-PLN page's centre did not reach this aircraft's block";
        }

        // The order matters: the gauge lets go of its pointer first, then the block is withdrawn,
        // and only then freed. Freeing it earlier would leave the gauge or the simulator with a
        // dangling pointer.
        service(*aircraft.header, gauge::kDisconnect);
        simulator.publish("NUXA_SHARED_DATA", nullptr);
        block.reset();
    }
}

TEST_F(GaugeModuleTest, BothGaugesShareTheFmcOfTheFirstToTick) {
    tick(module::boeingGaugeHeader);
    fmc::FMC* first = gauge::activeFmc;
    // The casts check the real type behind the shared base pointers, which shows that the gauge
    // that ticked first chose the look.
    ASSERT_NE(dynamic_cast<boeing::BoeingFMC*>(first), nullptr);
    ASSERT_NE(dynamic_cast<serverlink::BoeingSocket*>(gauge::activeSocket), nullptr);

    captured.take();
    tick(module::airbusGaugeHeader);
    std::string log = captured.take();
    // Each gauge has its own started flag, so the Airbus logs its start even though it finds the
    // objects already made.
    EXPECT_NE(log.find("--- Airbus Data Collector Mobile starting !!"), std::string::npos);
    EXPECT_EQ(log.find("Create new FMC"), std::string::npos) << log;
    EXPECT_EQ(gauge::activeFmc, first);
    EXPECT_NE(dynamic_cast<serverlink::BoeingSocket*>(gauge::activeSocket), nullptr);

    // The Boeing page reaches the server; an Airbus key is refused by the Boeing link.
    ASSERT_TRUE(server.accept(10000));
    std::string page;
    // The ticks come from the Airbus gauge, yet the page is a Boeing one, because both gauges
    // serve the same FMC.
    ASSERT_TRUE(nextPage(module::airbusGaugeHeader, page));
    EXPECT_EQ(page.rfind("PAGE:INIT/REF INDEX:1/1:", 0), 0u) << page;

    // A disconnect of either gauge ends both objects.
    service(module::airbusGaugeHeader, gauge::kDisconnect);
    EXPECT_EQ(gauge::activeFmc, nullptr);
    EXPECT_EQ(gauge::activeSocket, nullptr);
}

TEST_F(GaugeModuleTest, StandardRoutinesHandTheElementListToTheSimulator) {
    for (GaugeHeader* header : {&module::airbusGaugeHeader, &module::boeingGaugeHeader}) {
        ASSERT_NE(header->elementList, nullptr);
        ASSERT_NE(header->elementList[0], nullptr);
        EXPECT_EQ(header->elementList[0]->elementType, 0u);
        EXPECT_EQ(header->elementList[0]->resourceId, 4096u);
        uint64_t calls = simulator.callCount();
        header->query();
        header->install(nullptr);
        header->initialise();
        header->update();
        header->generate(1);
        header->draw();
        header->kill();
        // Seven routines were called and each must reach the simulator exactly once.
        EXPECT_EQ(simulator.callCount() - calls, 7u);
    }
}

// Uses no fixture, because it only reads constant records and ticks nothing.
TEST(GaugeRecords, LinkageListsBoeingThenAirbus) {
    EXPECT_EQ(ImportTable.functions.id, 0x0Fu);
    EXPECT_EQ(ImportTable.terminator.id, 0u);
    EXPECT_EQ(ImportTable.terminator.pointer, nullptr);

    EXPECT_EQ(Linkage.moduleId, 0x13u);
    EXPECT_EQ(Linkage.flags, 0u);
    EXPECT_EQ(Linkage.priority, 0u);
    EXPECT_EQ(Linkage.version, 0x0900u);
    ASSERT_NE(Linkage.init, nullptr);
    // One function serves as both entry and exit routine.
    EXPECT_EQ(Linkage.init, Linkage.deinit);
    EXPECT_EQ(Linkage.gauges[0], &module::boeingGaugeHeader);
    EXPECT_EQ(Linkage.gauges[1], &module::airbusGaugeHeader);
    // The null entry ends the gauge list.
    EXPECT_EQ(Linkage.gauges[2], nullptr);

    EXPECT_EQ(sim::findGauge(Linkage, "AirbusZADOveriz"), &module::airbusGaugeHeader);
    EXPECT_EQ(sim::findGauge(Linkage, "BoeingZADOveriz"), &module::boeingGaugeHeader);
    // A gauge is found by its whole name only; the beginning of one is not enough.
    EXPECT_EQ(sim::findGauge(Linkage, "AirbusZADOver"), nullptr);

    for (GaugeHeader* h : {&module::airbusGaugeHeader, &module::boeingGaugeHeader}) {
        EXPECT_EQ(h->version, 800u);
        EXPECT_EQ(h->widthMm, 10u);
        EXPECT_EQ(h->heightMm, 0u);
        EXPECT_EQ(h->mouseRectangle, nullptr);
        EXPECT_EQ(h->userData, 0u);
        EXPECT_EQ(h->parameters, nullptr);
        EXPECT_EQ(h->usage, nullptr);
    }
    EXPECT_EQ(module::airbusGaugeHeader.callback, &module::AirbusGaugeCallback);
    EXPECT_EQ(module::boeingGaugeHeader.callback, &module::BoeingGaugeCallback);
}

}  // namespace
