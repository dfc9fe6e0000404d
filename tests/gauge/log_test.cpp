// The diagnostics log: its switch from the registry and its bounded line.
#include <gtest/gtest.h>

#include <string>

#include "gauge/log.h"
#include "tests/support/log_capture.h"
#include "tests/support/system.h"

namespace {

using platform::RegistryRoot;

class LogTest : public ::testing::Test {
  protected:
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
        registry.clear();
        if (!c.key.empty()) {
            registry.setDword(c.root, c.key, c.name, c.value);
        }
        gauge::debugLogging = !c.logging;
        gauge::readDebugSetting();
        EXPECT_EQ(gauge::debugLogging, c.logging) << c.what;
    }
}

TEST_F(LogTest, LineIsFormattedAndSwitchedOff) {
    logLine("Socket creation %s", "successful");
    gauge::debugLogging = false;
    logLine("not written %d", 1);
    EXPECT_EQ(log.take(), "Socket creation successful\n");
}

TEST_F(LogTest, LongLineIsCutAtTheBuffer) {
    std::string longText(3 * gauge::kLogLineSize, 'x');
    longText += "END";
    logLine("Input received: %s", longText.c_str());
    std::string out = log.take();
    ASSERT_EQ(out.size(), gauge::kLogLineSize);  // kLogLineSize - 1 characters and the newline
    EXPECT_EQ(out.rfind("Input received: xxx", 0), 0u);
    EXPECT_EQ(out.find("END"), std::string::npos);
    EXPECT_EQ(out.back(), '\n');
}

TEST_F(LogTest, OutsideTextIsDataNotFormat) {
    const char* received = "btnA\x1f%n%s%x%%";
    logLine("Input received: %s", received);
    EXPECT_EQ(log.take(), std::string("Input received: ") + received + "\n");
}

}  // namespace
