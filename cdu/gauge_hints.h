// What tavisk-cdu says when no gauge is there. A tavisk-cdu that has had no gauge since its
// start says once what to check: the simulator with an aircraft that has the gauge, and after a
// restart of tavisk-cdu the gauge's Reconnect setting. A gauge that closed its connection and
// does not come back gets a word too. The gauge closes its connection in the same way when its
// panel is unloaded and when the simulator ends (the operating system closes it then), so that
// word names both.
#pragma once

#include <chrono>

namespace cdu {

// How long after the start a gauge may take before the start hint.
constexpr std::chrono::seconds kFirstGaugeWait{15};
// How long a gone gauge has to come back before the gone hint.
constexpr std::chrono::seconds kGaugeReturnWait{5};

extern const char* const kStartHint;
extern const char* const kGoneHint;

class GaugeHints {
  public:
    using Clock = std::chrono::steady_clock;

    explicit GaugeHints(Clock::time_point start) : start(start) {}

    void gaugeConnected() {
        seen = true;
        gone = false;
    }
    void gaugeGone(Clock::time_point now) {
        gone = true;
        goneSince = now;
    }
    // The hint to print now, or null: the start hint once when no gauge came within the wait
    // after the start; the gone hint once each time a gauge went and none came back in time.
    const char* due(Clock::time_point now) {
        if (!seen && !startTold && now - start >= kFirstGaugeWait) {
            startTold = true;
            return kStartHint;
        }
        if (gone && now - goneSince >= kGaugeReturnWait) {
            gone = false;
            return kGoneHint;
        }
        return nullptr;
    }

  private:
    Clock::time_point start;
    bool seen = false;
    bool startTold = false;
    bool gone = false;
    Clock::time_point goneSince{};
};

}  // namespace cdu
