// The diagnostics log: its switch from the registry and its bounded line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "gauge/log.h"

namespace {

class LogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = ::testing::TempDir() + "gauge_log_registry.ini";
        setenv("TAVISK_REGISTRY_FILE", path.c_str(), 1);
        gauge::debugLogging = true;
    }
    void TearDown() override {
        unsetenv("TAVISK_REGISTRY_FILE");
        std::remove(path.c_str());
        gauge::debugLogging = true;
    }
    void writeRegistry(const std::string& text) { std::ofstream(path, std::ios::trunc) << text; }

    std::string path;
};

TEST_F(LogTest, DebugSettingFromTheRegistry) {
    const std::string key = "[HKEY_CURRENT_USER\\SOFTWARE\\Orrimel\\TaviskMobile\\1.0]\n";
    struct Case {
        const char* what;
        std::string file;  // empty: no file at all
        bool logging;
    };
    const Case cases[] = {
        {"no registry file", "", false},
        {"key without the value", key + "Other=1\n", false},
        {"value under another key", "[HKEY_CURRENT_USER\\SOFTWARE\\Other]\nDebug=1\n", false},
        {"value under the machine root",
         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orrimel\\TaviskMobile\\1.0]\nDebug=1\n", false},
        {"Debug=0", key + "Debug=0\n", false},
        {"Debug=1", key + "Debug=1\n", true},
        {"Debug=0x10", key + "Debug=0x10\n", true},
    };
    for (const Case& c : cases) {
        std::remove(path.c_str());
        if (!c.file.empty()) {
            writeRegistry(c.file);
        }
        gauge::debugLogging = !c.logging;
        gauge::readDebugSetting();
        EXPECT_EQ(gauge::debugLogging, c.logging) << c.what;
    }
}

TEST_F(LogTest, LineIsFormattedAndSwitchedOff) {
    ::testing::internal::CaptureStderr();
    logLine("Socket creation %s", "successful");
    gauge::debugLogging = false;
    logLine("not written %d", 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Socket creation successful\n");
}

TEST_F(LogTest, LongLineIsCutAtTheBuffer) {
    std::string longText(3 * gauge::kLogLineSize, 'x');
    longText += "END";
    ::testing::internal::CaptureStderr();
    logLine("Input received: %s", longText.c_str());
    std::string out = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(out.size(), gauge::kLogLineSize);  // kLogLineSize - 1 characters and the newline
    EXPECT_EQ(out.rfind("Input received: xxx", 0), 0u);
    EXPECT_EQ(out.find("END"), std::string::npos);
    EXPECT_EQ(out.back(), '\n');
}

TEST_F(LogTest, OutsideTextIsDataNotFormat) {
    const char* received = "btnA\x1f%n%s%x%%";
    ::testing::internal::CaptureStderr();
    logLine("Input received: %s", received);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("Input received: ") + received + "\n");
}

// Lines of the gauge thread and the receive thread must not run together.
TEST_F(LogTest, LinesOfTwoThreadsStayWhole) {
    const std::string a(200, 'a');
    const std::string b(300, 'b');
    ::testing::internal::CaptureStderr();
    auto writer = [](const std::string& text) {
        for (int i = 0; i < 2000; ++i) {
            logLine("%s", text.c_str());
        }
    };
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
    EXPECT_EQ(as, 2000);
    EXPECT_EQ(bs, 2000);
}

}  // namespace
