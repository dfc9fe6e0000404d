#include "platform/debug_output.h"

#include <cstdio>

namespace platform {

void debugOutput(const char* line) {
    std::fputs(line, stderr);
    std::fputc('\n', stderr);
}

}  // namespace platform
