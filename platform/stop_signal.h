// Interruption of a console program: SIGINT / SIGTERM on POSIX, the console control events on
// Windows. The handler only sets a flag that the program polls.
#pragma once

namespace platform {

void installStopHandler();
bool stopRequested();

}  // namespace platform
