// The "Reconnect" setting with the built gauge library, loaded by the simulator stand-in as the
// simulator loads it, against a server on 127.0.0.1:3001 (the gauge's fixed port) that goes
// away and comes back: a table of ways to go, a panel disconnect while the link waits between
// two attempts, and a thousand close and reopen cycles that must leave no thread or socket.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/library.h"
#include "sim/panel.h"
#include "sim/simulator.h"
#include "tests/module/loopback_server.h"
#include "tests/support/build_paths.h"
#include "tests/support/process_resources.h"
#include "tests/support/system.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr uint16_t kGaugePort = 3001;
constexpr double kFrameSeconds = 1.0 / 18.0;
const char* const kSettingsKey = "SOFTWARE\\Orrimel\\TaviskMobile\\1.0";

// A fresh copy of the gauge library for each load: a module loaded anew starts anew and reads
// its settings at its first tick, whatever an earlier load left behind in this process.
std::string libraryCopy() {
    static int loads = 0;
    fs::path source = fs::u8path(buildpaths::gaugeLibrary);
    fs::path folder = fs::u8path(::testing::TempDir()) / "reconnect_gauges";
    fs::create_directories(folder);
    fs::path copy =
        folder / ("TaviskMobile-" + std::to_string(++loads) + source.extension().string());
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    return testsupport::utf8Path(copy);
}

// The Airbus gauge of a loaded library on a panel; frames are run by the test's thread, the
// simulator's thread here.
class LoadedGauge {
  public:
    LoadedGauge() {
        char error[512] = "";
        library = platform::openLibrary(libraryCopy().c_str(), error, sizeof error);
        if (library == nullptr) {
            problem = std::string("cannot load the gauge library: ") + error;
            return;
        }
        gauge::GaugeHeader* header = sim::bindGauge(library, simulator, "AirbusZADOveriz");
        if (header == nullptr) {
            problem = "not a gauge library";
            return;
        }
        panel = sim::GaugePanel(header);
        panel.load();
        loaded = true;
    }
    ~LoadedGauge() {
        unload();
        if (library != nullptr) {
            platform::closeLibrary(library);
        }
    }
    LoadedGauge(const LoadedGauge&) = delete;
    LoadedGauge& operator=(const LoadedGauge&) = delete;

    const std::string& error() const { return problem; }

    void frame() {
        simulator.advanceTime(kFrameSeconds);
        panel.frame();
    }
    // Frames at some 18 a second for the time given.
    void frames(Clock::duration length) {
        for (auto end = Clock::now() + length; Clock::now() < end;) {
            frame();
            std::this_thread::sleep_for(55ms);
        }
    }
    // The panel's disconnect: the link and the FMC go.
    void unload() {
        if (loaded) {
            panel.unload();
            simulator.uninstall();
            loaded = false;
        }
    }

  private:
    platform::LibraryHandle library = nullptr;
    sim::Simulator simulator;
    sim::GaugePanel panel{nullptr};
    bool loaded = false;
    std::string problem;
};

// Threads and descriptors (handles) as many as before; what the system does not count is left
// out, and said so.
void expectSameResources(int threadsBefore, int handlesBefore) {
    if (threadsBefore >= 0) {
        EXPECT_EQ(testsupport::threadCount(), threadsBefore);
    } else {
        std::printf("[ threads not counted: this system does not tell ]\n");
    }
    if (handlesBefore >= 0) {
        EXPECT_EQ(testsupport::openHandleCount(), handlesBefore);
    } else {
        std::printf("[ handles not counted: this system does not tell ]\n");
    }
}

class Reconnect : public ::testing::Test {
  protected:
    // Loads the gauge with the setting (none: no value at all) and waits for its first page.
    void start(std::optional<uint32_t> setting) {
        if (setting) {
            registry.setDword(platform::RegistryRoot::CurrentUser, kSettingsKey, "Reconnect",
                              *setting);
        }
        server.emplace(0, kGaugePort);
        ASSERT_TRUE(server->ok()) << "cannot listen on 127.0.0.1:3001 (in use?)";
        gauge = std::make_unique<LoadedGauge>();
        ASSERT_EQ(gauge->error(), "");
        gauge->frame();
        ASSERT_TRUE(server->accept(10000));
        ASSERT_TRUE(pageWhileTicking(10s));
    }

    // Runs frames until a page message comes; false when none came in time.
    bool pageWhileTicking(Clock::duration limit) {
        for (auto end = Clock::now() + limit; Clock::now() < end;) {
            gauge->frame();
            std::string page;
            if (server->receive(page, 20)) {
                EXPECT_EQ(page.rfind("PAGE:", 0), 0u) << page;
                return true;
            }
        }
        return false;
    }

    // Runs frames until the gauge connects; false when it did not in time.
    bool connectionWhileTicking(Clock::duration limit) {
        for (auto end = Clock::now() + limit; Clock::now() < end;) {
            gauge->frame();
            if (server->connectionWaiting(20)) {
                return server->accept(0);
            }
        }
        return false;
    }

    testsupport::TestRegistry registry{fs::u8path(::testing::TempDir()) / "reconnect_registry"};
    std::optional<gaugetest::LoopbackServer> server;
    std::unique_ptr<LoadedGauge> gauge;
};

TEST_F(Reconnect, ServerGoesAndComesBack) {
    enum class End { Close, Reset };
    const struct {
        const char* what;
        std::optional<uint32_t> setting;
        End end;
        Clock::duration away;
        bool back;
    } cases[] = {
        {"Reconnect=1, the server restarts", 1u, End::Close, 0s, true},
        {"Reconnect=1, the server resets the connection", 1u, End::Reset, 300ms, true},
        {"Reconnect=1, the server stays away for 10 s", 1u, End::Close, 10s, true},
        {"Reconnect=0, the server restarts", 0u, End::Close, 0s, false},
        {"no Reconnect value, the server restarts", std::nullopt, End::Close, 0s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        registry.clear();
        start(c.setting);
        if (HasFatalFailure()) {
            return;
        }
        if (c.end == End::Reset) {
            server->resetConnection();
        }
        server.reset();
        gauge->frames(c.away);
        server.emplace(0, kGaugePort);
        ASSERT_TRUE(server->ok());
        Clock::time_point listening = Clock::now();
        if (c.back) {
            ASSERT_TRUE(connectionWhileTicking(1s));
            ASSERT_TRUE(pageWhileTicking(1s));
            std::printf(
                "[ %s: page back %lld ms after the server listened ]\n", c.what,
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - listening)
                        .count()));
        } else {
            EXPECT_FALSE(connectionWhileTicking(2s));
        }
        gauge.reset();
        server.reset();
    }
}

TEST_F(Reconnect, PanelDisconnectBetweenTwoAttemptsIsPromptAndLeavesNothing) {
    int threadsBefore = testsupport::threadCount();
    int handlesBefore = testsupport::openHandleCount();
    start(1u);
    if (HasFatalFailure()) {
        return;
    }
    server.reset();
    gauge->frames(500ms);  // retrying: almost all of it is spent in the pauses
    Clock::time_point unloading = Clock::now();
    gauge->unload();
    // A stop that waited out a pause would take up to 200 ms.
    EXPECT_LT(Clock::now() - unloading, 150ms);
    expectSameResources(threadsBefore, handlesBefore);

    server.emplace(0, kGaugePort);  // nobody is left to connect
    ASSERT_TRUE(server->ok());
    EXPECT_FALSE(server->connectionWaiting(500));
}

TEST_F(Reconnect, AThousandCyclesLeaveNoThreadOrSocket) {
    start(1u);
    if (HasFatalFailure()) {
        return;
    }
    int threadsBefore = testsupport::threadCount();
    int handlesBefore = testsupport::openHandleCount();
    Clock::time_point begin = Clock::now();
    constexpr int kCycles = 1000;
    for (int i = 0; i < kCycles; ++i) {
        // Every fourth cycle the server resets the connection instead of closing it.
        if (i % 4 == 3) {
            server->resetConnection();
        }
        ASSERT_TRUE(server->accept(10000)) << "cycle " << i;  // closes the last one first
        std::string page;
        ASSERT_TRUE(server->receive(page, 10000)) << "cycle " << i;
        ASSERT_EQ(page.rfind("PAGE:", 0), 0u) << page;
        gauge->frame();
    }
    std::printf(
        "[ %d cycles in %lld ms ]\n", kCycles,
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count()));
    expectSameResources(threadsBefore, handlesBefore);
}

}  // namespace
