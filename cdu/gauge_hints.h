// What tavisk-cdu says when no gauge is there. A tavisk-cdu that has had no gauge since its
// start says once what to check: the simulator with an aircraft that has the gauge, and after a
// restart of tavisk-cdu the gauge's Reconnect setting. A gauge that closed its connection and
// does not come back gets a word too. The gauge closes its connection in the same way when its
// panel is unloaded and when the simulator ends (the operating system closes it then), so that
// word names both. A gauge that is connected but stops sending (its simulator frozen or
// suspended) is found out by asking it for its page.
#pragma once

#include <chrono>

namespace cdu {

// How long after the start a gauge may take before the start hint.
constexpr std::chrono::seconds kFirstGaugeWait{15};
// How long a gone gauge has to come back before the gone hint.
constexpr std::chrono::seconds kGaugeReturnWait{5};

extern const char* const kStartHint;
extern const char* const kGoneHint;
// Said when a connected gauge did not answer a page request, and when it sends again.
extern const char* const kSilentNote;
extern const char* const kBackNote;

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

// Whether a connected gauge still sends. It sends a page only when the screen changes, so a
// quiet flight may show none for minutes: after kAskAfter without a page it is asked for one,
// which it answers within a second while its simulator runs. No page kAnswerWithin after the
// question and it is silent: the screen may be stale. The first page after brings it back. It
// is asked once a silence: a frozen gauge would answer every question queued, one after another,
// when it runs again.
class PageWatch {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kAskAfter{10};
    static constexpr std::chrono::seconds kAnswerWithin{5};

    enum class Event { None, Ask, Silent, Back };

    // `connected`: when the gauge's connection came.
    explicit PageWatch(Clock::time_point connected) : lastPage(connected) {}

    // Called on every pass of the loop with the pages the connection has brought so far.
    Event update(int pages, Clock::time_point now) {
        if (pages != seenPages) {
            seenPages = pages;
            lastPage = now;
            asked = false;
            if (silent) {
                silent = false;
                return Event::Back;
            }
            return Event::None;
        }
        if (silent) {
            return Event::None;
        }
        if (!asked && now - lastPage >= kAskAfter) {
            asked = true;
            askedAt = now;
            return Event::Ask;
        }
        if (asked && now - askedAt >= kAnswerWithin) {
            silent = true;
            return Event::Silent;
        }
        return Event::None;
    }

  private:
    int seenPages = 0;
    Clock::time_point lastPage;
    bool asked = false;
    Clock::time_point askedAt{};
    bool silent = false;
};

}  // namespace cdu
