// A gauge that went and does not come back is most likely one whose link stays ended once its
// server has gone: tavisk-cdu then says how to have the gauge connect again by itself.
#pragma once

#include <chrono>

namespace cdu {

// How long a gone gauge has to come back before the hint is shown.
constexpr std::chrono::seconds kGaugeReturnWait{5};

extern const char* const kReconnectHint;

class ReconnectHint {
  public:
    using Clock = std::chrono::steady_clock;

    void gaugeConnected() { gone = false; }
    void gaugeGone(Clock::time_point now) {
        gone = true;
        goneSince = now;
    }
    // True once for each time a gauge went, when none has come back within the wait.
    bool due(Clock::time_point now) {
        if (!gone || now - goneSince < kGaugeReturnWait) {
            return false;
        }
        gone = false;
        return true;
    }

  private:
    bool gone = false;
    Clock::time_point goneSince{};
};

}  // namespace cdu
