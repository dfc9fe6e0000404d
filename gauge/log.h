// The module's diagnostics log, switched by the registry value "Debug".
#pragma once

namespace gauge {

extern bool debugLogging;

// Reads HKCU "SOFTWARE\Orrimel\TaviskMobile\1.0" value "Debug"; missing reads as 0.
void readDebugSetting();

// printf-style; a line longer than the buffer is cut. Outside texts go in as "%s" arguments.
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace gauge

using gauge::logLine;
