/*
 * Hands a line to the Windows debugger output as it is.
 */
#include "platform/debug_output.h"

#include <windows.h>

namespace platform {

void debugOutput(const char* line) {
    OutputDebugStringA(line);
}

}  // namespace platform
