// The updater's log: printf-style lines to the debugger output, always on.
#pragma once

namespace updater {

void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where log lines go; nullptr restores the debugger output. Used by tests and benchmarks.
using LogSink = void (*)(const char* line);
void setLogSink(LogSink sink);

}  // namespace updater
