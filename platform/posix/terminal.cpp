#include "platform/terminal.h"

#include <unistd.h>

namespace platform {

bool stdinIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

bool enableTerminalColours() {
    return ::isatty(STDOUT_FILENO) == 1;
}

void useUtf8Output() {}

// A terminal outlives the programs it starts.
bool consoleClosesWithProgram() {
    return false;
}

void waitForKey() {}

}  // namespace platform
