/*
 * Turns SIGINT and SIGTERM into a flag that the program polls, and can have SIGPIPE ignored. The
 * handler only stores to a lock-free atomic, because little else is allowed inside a signal
 * handler.
 */
#include "platform/stop_signal.h"

#include <signal.h>

#include <atomic>

namespace platform {

namespace {
std::atomic<bool> stopFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onSignal(int) {
    stopFlag.store(true);
}
}  // namespace

void installStopHandler() {
    // SA_RESTART is left unset, so a blocking call may return with EINTR.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool stopRequested() {
    return stopFlag.load();
}

void ignoreBrokenPipes() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace platform
