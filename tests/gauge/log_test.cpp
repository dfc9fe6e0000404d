// The diagnostics log: its switch from the registry and its bounded line.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "gauge/log.h"
#include "platform/debug_output.h"
#include "tests/support/log_capture.h"
#include "tests/support/system.h"

namespace {

using platform::RegistryRoot;

class LogTest : public ::testing::Test {
  protected:
    // The switch is a global, so it is set before each test and put back afterwards; a test that
    // turns it off would otherwise silence the next one.
    void SetUp() override { gauge::debugLogging = true; }
    void TearDown() override { gauge::debugLogging = true; }

    testsupport::TestRegistry registry{::testing::TempDir()};
    testsupport::LogCapture log{gauge::setLogSink};
};

TEST_F(LogTest, DebugSettingFromTheRegistry) {
    const std::string key = "SOFTWARE\\Orrimel\\TaviskMobile\\1.0";
    struct Case {
        const char* what;
        RegistryRoot root;
        std::string key;  // empty: no value at all
        const char* name;
        uint32_t value;
        bool logging;
    };
    const Case cases[] = {
        {"no value at all", RegistryRoot::CurrentUser, "", "", 0, false},
        {"key without the value", RegistryRoot::CurrentUser, key, "Other", 1, false},
        {"value under another key", RegistryRoot::CurrentUser, "SOFTWARE\\Other", "Debug", 1,
         false},
        {"value under the machine root", RegistryRoot::LocalMachine, key, "Debug", 1, false},
        {"Debug=0", RegistryRoot::CurrentUser, key, "Debug", 0, false},
        {"Debug=1", RegistryRoot::CurrentUser, key, "Debug", 1, true},
        {"Debug=16", RegistryRoot::CurrentUser, key, "Debug", 16, true},
    };
    for (const Case& c : cases) {
        // Rows share one registry, so a value left by the row before would decide this one.
        registry.clear();
        if (!c.key.empty()) {
            registry.setDword(c.root, c.key, c.name, c.value);
        }
        // Starts from the opposite of the expected result, so a read that leaves the switch alone
        // fails. For "Debug=1" it starts off and must go on; for "no value at all" it starts on
        // and must go off.
        gauge::debugLogging = !c.logging;
        gauge::readDebugSetting();
        EXPECT_EQ(gauge::debugLogging, c.logging) << c.what;
    }
}

TEST_F(LogTest, ReconnectSettingFromTheRegistry) {
    const std::string key = "SOFTWARE\\Orrimel\\TaviskMobile\\1.0";
    const struct {
        const char* what;
        RegistryRoot root;
        const char* name;
        uint32_t value;
        bool reconnect;
    } cases[] = {
        {"no value", RegistryRoot::CurrentUser, "Debug", 1, false},
        {"Reconnect=0", RegistryRoot::CurrentUser, "Reconnect", 0, false},
        {"Reconnect=1", RegistryRoot::CurrentUser, "Reconnect", 1, true},
        {"Reconnect=2", RegistryRoot::CurrentUser, "Reconnect", 2, true},
        {"under the machine root", RegistryRoot::LocalMachine, "Reconnect", 1, false},
    };
    for (const auto& c : cases) {
        registry.clear();
        registry.setDword(c.root, key, c.name, c.value);
        // Inverted beforehand for the same reason as the debug switch: a missing value must
        // actively clear the setting.
        gauge::reconnectLink = !c.reconnect;
        gauge::readReconnectSetting();
        EXPECT_EQ(gauge::reconnectLink, c.reconnect) << c.what;
    }
    // The fixture restores only the debug switch, so this global is put back here.
    gauge::reconnectLink = false;
}

TEST_F(LogTest, LineIsFormattedAndSwitchedOff) {
    logLine("Socket creation %s", "successful");
    gauge::debugLogging = false;
    logLine("not written %d", 1);
    // One take covers both calls: the first line is there with its newline added, and the second
    // left nothing.
    EXPECT_EQ(log.take(), "Socket creation successful\n");
}

TEST_F(LogTest, LongLineIsCutAtTheBuffer) {
    std::string longText(3 * gauge::kLogLineSize, 'x');
    longText += "END";
    // The prefix takes 16 characters, so kLogLineSize - 17 of the x's fit before the newline, and
    // the END mark is far beyond the cut.
    logLine("Input received: %s", longText.c_str());
    std::string out = log.take();
    ASSERT_EQ(out.size(), gauge::kLogLineSize);  // kLogLineSize - 1 characters and the newline
    EXPECT_EQ(out.rfind("Input received: xxx", 0), 0u);
    EXPECT_EQ(out.find("END"), std::string::npos);
    EXPECT_EQ(out.back(), '\n');
}

TEST_F(LogTest, OutsideTextIsDataNotFormat) {
    // As a format this would go wrong visibly: %n and %s would use arguments that do not exist,
    // and %% would shrink to one sign. As data every byte comes back unchanged, the control
    // character included.
    const char* received = "btnA\x1f%n%s%x%%";
    logLine("Input received: %s", received);
    EXPECT_EQ(log.take(), std::string("Input received: ") + received + "\n");
}

#ifndef _WIN32
// Lines of the gauge thread and the receive thread must not run together on standard error,
// where the debugger output goes on POSIX (on Windows each call is one debugger message).
TEST(DebugOutput, LinesOfTwoThreadsStayWhole) {
    // The two lines differ in letter and length, so a line mixed from both, or cut short, equals
    // neither and counts as broken.
    const std::string a(200, 'a');
    const std::string b(300, 'b');
    ::testing::internal::CaptureStderr();
    auto writer = [](const std::string& text) {
        for (int i = 0; i < 2000; ++i) {
            platform::debugOutput(text.c_str());
        }
    };
    // The threads get references to the texts, which stay alive because both threads are joined
    // before the function ends.
    std::thread first(writer, std::cref(a));
    std::thread second(writer, std::cref(b));
    first.join();
    second.join();
    std::istringstream out(::testing::internal::GetCapturedStderr());
    int as = 0;
    int bs = 0;
    int broken = 0;
    for (std::string line; std::getline(out, line);) {
        as += line == a;
        bs += line == b;
        broken += line != a && line != b;
    }
    EXPECT_EQ(broken, 0);
    // The totals catch lines that were lost whole, which the broken count alone would miss.
    EXPECT_EQ(as, 2000);
    EXPECT_EQ(bs, 2000);
}
#endif

}  // namespace
