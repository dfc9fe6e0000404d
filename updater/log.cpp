/*
 * Formats printf-style lines and passes them to a replaceable sink, or to the debugger output
 * while none is set.
 */
#include "updater/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "platform/debug_output.h"

namespace updater {

namespace {
std::atomic<LogSink> sink{nullptr};
}

void setLogSink(LogSink newSink) {
    sink.store(newSink);
}

void logLine(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // Loaded once, so another thread clearing the sink cannot cause a null call after the test.
    LogSink current = sink.load();
    if (current != nullptr) {
        current(line);
    } else {
        platform::debugOutput(line);
    }
}

}  // namespace updater
