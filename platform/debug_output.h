#pragma once

namespace platform {

// One line to the debugger output (standard error on POSIX).
void debugOutput(const char* line);

}  // namespace platform
