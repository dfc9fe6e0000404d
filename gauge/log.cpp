/*
 * Formats diagnostic lines into a fixed buffer and hands them to a replaceable sink or, without
 * one, to the debugger output. The two settings readers turn registry numbers into atomic flags,
 * where any nonzero value means on; the debug flag is tested before any formatting is done.
 */
#include "gauge/log.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "platform/debug_output.h"
#include "platform/registry.h"

namespace gauge {

std::atomic<bool> debugLogging{true};
std::atomic<bool> reconnectLink{false};

namespace {
constexpr const char* kSettingsKey = "SOFTWARE\\Orrimel\\TaviskMobile\\1.0";
constexpr const char* kDebugValue = "Debug";
constexpr const char* kReconnectValue = "Reconnect";
std::atomic<LogSink> sink{nullptr};
}  // namespace

void setLogSink(LogSink newSink) {
    sink.store(newSink);
}

void readDebugSetting() {
    uint32_t value = 0;
    if (!platform::readRegistryDword(platform::RegistryRoot::CurrentUser, kSettingsKey, kDebugValue,
                                     value)) {
        value = 0;
    }
    debugLogging = value != 0;
}

void readReconnectSetting() {
    uint32_t value = 0;
    if (!platform::readRegistryDword(platform::RegistryRoot::CurrentUser, kSettingsKey,
                                     kReconnectValue, value)) {
        value = 0;
    }
    reconnectLink = value != 0;
}

void logLine(const char* format, ...) {
    if (!debugLogging || format == nullptr) {
        return;
    }
    char line[kLogLineSize];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) {
        return;
    }
    // The sink is loaded once, so the pointer tested is the pointer called even if another thread
    // changes it in between.
    LogSink current = sink.load();
    if (current != nullptr) {
        current(line);
    } else {
        platform::debugOutput(line);
    }
}

}  // namespace gauge
