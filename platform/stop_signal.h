// Interruption of a console program: SIGINT / SIGTERM on POSIX, the console control events on
// Windows. The handler only sets a flag that the program polls.
#pragma once

namespace platform {

void installStopHandler();
bool stopRequested();

// A write to a pipe or socket whose reader has gone fails with an error instead of ending the
// program (POSIX SIGPIPE; Windows has no such signal).
void ignoreBrokenPipes();

}  // namespace platform
