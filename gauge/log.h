// The module's diagnostics log, switched by the registry value "Debug".
#pragma once

#include <atomic>
#include <cstddef>

namespace gauge {

// Starts true so the first start message is always written; read from both threads.
extern std::atomic<bool> debugLogging;

// Longest line written, terminator included; a longer line is cut.
constexpr std::size_t kLogLineSize = 512;

// Reads HKCU "SOFTWARE\Orrimel\TaviskMobile\1.0" value "Debug"; missing reads as 0.
void readDebugSetting();

// Whether the link connects again after the server closed it; off unless asked for. Read by
// the receive thread.
extern std::atomic<bool> reconnectLink;

// Reads the value "Reconnect" of the same key into reconnectLink; missing reads as 0.
void readReconnectSetting();

// printf-style; a line longer than the buffer is cut. Outside texts go in as "%s" arguments.
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where written lines go instead of the debugger output (null: back to it). A hook for tests on
// every platform; it is called from the gauge's thread and the receive thread alike.
using LogSink = void (*)(const char* line);
void setLogSink(LogSink sink);

}  // namespace gauge

using gauge::logLine;
