// A server that stops reading while keys keep coming: the simulator stand-in keeps its frames,
// every key is handled, and once the server reads again it gets whole page messages, none the
// same as the one before, the last one the page the FMC shows. In-process: the gauge callback
// with the simulator stand-in, frames at the stand-in host's rate, against a loopback server.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "airbus/airbus_fmc.h"
#include "fmc/fmc_lock.h"
#include "gauge/log.h"
#include "gauge/module_state.h"
#include "loopback_server.h"
#include "module/module.h"
#include "serverlink/page_message.h"
#include "serverlink/socket_manager.h"
#include "sim/simulator.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kFramePeriod = std::chrono::duration_cast<Clock::duration>(1s) / 18;
constexpr double kFrameSeconds = 1.0 / 18.0;
// The server's receive buffer while it stalls.
constexpr int kSmallReceiveBuffer = 4096;
// The share of due frames that must run. A tick that waited on the full socket would lose whole
// seconds of frames; under Wine on a machine that builds beside the suites, the scheduler alone
// cost 6 %.
#ifdef _WIN32
constexpr int kFramesPercent = 90;
#else
constexpr int kFramesPercent = 95;
#endif

struct FrameCount {
    int due = 0;  // frames the wall clock asked for
    int run = 0;  // frames the panel ran
};

// Keys typed on the phone while the server does not read: "X" and CLR by turns, so every key
// changes the page, then a last "Z". Sent one by one at the given rate on a thread of its own.
class KeySender {
  public:
    KeySender(gaugetest::LoopbackServer& server, int perSecond, Clock::duration length)
        : thread([this, &server, perSecond, length] {
              auto start = Clock::now();
              auto gap = std::chrono::duration_cast<Clock::duration>(1s) / perSecond;
              for (auto next = start; Clock::now() - start < length; next += gap) {
                  std::this_thread::sleep_until(next);
                  if (!server.send(sent % 2 == 0 ? "btnA_X" : "btnA_clear")) {
                      return;
                  }
                  ++sent;
              }
              if (sent % 2 == 1 && server.send("btnA_clear")) {
                  ++sent;
              }
              if (server.send("btnA_Z")) {
                  ++sent;
              }
          }) {}
    ~KeySender() { finish(); }
    void finish() {
        if (thread.joinable()) {
            thread.join();
        }
    }
    std::atomic<int> sent{0};

  private:
    std::thread thread;
};

class StalledServer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        module::linkPort = server.boundPort();
        module::gaugeState(module::Look::Airbus) = module::GaugeState{};
        gauge::debugLogging = false;
        ASSERT_TRUE(simulator.install());
        // Connected, and the start page read.
        frame();
        gauge::debugLogging = false;  // the start read the registry
        ASSERT_TRUE(server.accept(10000));
        std::string page;
        ASSERT_TRUE(server.receiveWhileTicking([this] { frame(); }, page));
        // The DATA index page: unlike MENU it shows no message, so CLR takes typed text away.
        ASSERT_TRUE(server.send("btnA_DATA"));
        for (int i = 0; i < 200 && page.rfind("PAGE:DATA::", 0) != 0; ++i) {
            frame();
            server.receive(page, 50);
        }
        ASSERT_EQ(page.rfind("PAGE:DATA::", 0), 0u) << page;
        messages.push_back(page);
    }
    void TearDown() override {
        module::airbusGaugeHeader.callback(&module::airbusGaugeHeader, gauge::kDisconnect, 0);
        simulator.uninstall();
    }

    void frame() {
        simulator.advanceTime(kFrameSeconds);
        module::airbusGaugeHeader.callback(&module::airbusGaugeHeader, gauge::kPreUpdate, 0);
    }

    // Frames at the stand-in host's rate for the given wall-clock time; like the host, a frame
    // that comes too late is dropped, not made up for.
    FrameCount runFrames(Clock::duration length) {
        FrameCount count;
        auto start = Clock::now();
        auto next = start;
        while (Clock::now() - start < length) {
            std::this_thread::sleep_until(next);
            frame();
            ++count.run;
            next += kFramePeriod;
            if (next < Clock::now()) {
                next = Clock::now();
            }
        }
        count.due = static_cast<int>((Clock::now() - start) / kFramePeriod);
        return count;
    }

    // The page message the FMC shows now, built as the link builds it.
    std::string currentPage() {
        std::lock_guard<std::mutex> lock(fmc::fmcLock());
        auto* fmc = dynamic_cast<airbus::AirbusFMC*>(gauge::activeFmc);
        if (fmc == nullptr) {
            return "<no FMC>";
        }
        char page[serverlink::kPageBufferSize];
        serverlink::buildAirbusPage(*fmc, page, sizeof page);
        return page;
    }

    std::string scratchpad() {
        std::lock_guard<std::mutex> lock(fmc::fmcLock());
        return gauge::activeFmc != nullptr ? gauge::activeFmc->scratchpad : "<no FMC>";
    }

    // Frames go on until the scratchpad shows `wanted` or `patience` ends; returns what it shows.
    std::string framesUntilScratchpad(const std::string& wanted, Clock::duration patience) {
        const auto end = Clock::now() + patience;
        while (scratchpad() != wanted && Clock::now() < end) {
            frame();
            std::this_thread::sleep_for(kFramePeriod);
        }
        return scratchpad();
    }

    // The server reads again: frames go on until the last message read is the page shown.
    // Bounded by time, not by rounds: a sanitizer build on a loaded machine took more than 400.
    bool readUntilCurrent() {
        const auto end = Clock::now() + 30s;
        while (Clock::now() < end) {
            frame();
            std::string page;
            while (server.receive(page, 10)) {
                messages.push_back(page);
            }
            if (!messages.empty() && messages.back() == currentPage()) {
                return true;
            }
        }
        return false;
    }

    // Every message whole, in the look's form, none the same as the one before.
    void expectWholeMessages() {
        EXPECT_FALSE(server.partialPending()) << "the stream ends inside a message";
        for (std::size_t i = 0; i < messages.size(); ++i) {
            const std::string& m = messages[i];
            EXPECT_EQ(m.rfind("PAGE:", 0), 0u) << i << ": " << m;
            EXPECT_EQ(m.find("PAGE:", 1), std::string::npos) << i << ": " << m;
            // Five header fields and 24 cells of the Airbus form.
            EXPECT_EQ(std::count(m.begin(), m.end(), ':'), 4 + 24) << i << ": " << m;
            EXPECT_EQ(std::count(m.begin(), m.end(), '!'), 24) << i << ": " << m;
            if (i > 0) {
                EXPECT_NE(m, messages[i - 1]) << i;
            }
        }
        std::lock_guard<std::mutex> lock(fmc::fmcLock());
        ASSERT_NE(gauge::activeSocket, nullptr);
        EXPECT_EQ(messages.back(), gauge::activeSocket->lastSent());
    }

    gaugetest::LoopbackServer server{kSmallReceiveBuffer};
    sim::Simulator simulator;
    std::vector<std::string> messages;
};

TEST_F(StalledServer, StopsReadingForTwoSecondsWhileKeysArrive) {
    KeySender keys(server, 500, 2s);
    FrameCount frames = runFrames(2s);
    keys.finish();
    EXPECT_GE(frames.run, frames.due * kFramesPercent / 100) << "the simulator's clock fell behind";
    // The last keys may still be on their way to the gauge's receive thread (slow under
    // emulation): the page to compare with is the one after the last key, "Z".
    ASSERT_EQ(framesUntilScratchpad("Z", 30s), "Z");

    ASSERT_TRUE(readUntilCurrent());
    expectWholeMessages();
    // The buffers filled: pages waiting behind a started one were replaced by newer ones.
    EXPECT_LT(static_cast<int>(messages.size()), keys.sent.load());
}

TEST_F(StalledServer, NeverReadsWhileKeysArriveAtAThousandASecond) {
    KeySender keys(server, 1000, 10s);
    FrameCount frames = runFrames(10s);
    EXPECT_GE(frames.run, frames.due * kFramesPercent / 100);
    keys.finish();
    // Every key is handled while the socket stays full: none waits on it.
    EXPECT_EQ(framesUntilScratchpad("Z", 10s), "Z");

    ASSERT_TRUE(readUntilCurrent());
    expectWholeMessages();
    EXPECT_LT(static_cast<int>(messages.size()), keys.sent.load());
}

}  // namespace
