// The gauge's port takes only the gauge. Any program of this computer can connect to it, and
// so can a web page in its browser (a POST to http://127.0.0.1:3001/): such a connection must
// show nothing on the tablets and receive none of their keys. A connection counts as the gauge
// once its first bytes are a page message ("PAGE:"); one whose first bytes are anything else
// (an HTTP request above all) is closed at once. One that stays silent is asked for the page
// (a gauge whose simulator is paused sends none by itself) and closed when none comes.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "cdu/refusal_report.h"
#include "platform/net.h"

namespace cdu {

// What the first bytes of a connection on the gauge's port say of it.
enum class FirstBytes { Page, Undecided, NotGauge };
FirstBytes judgeFirstBytes(std::string_view bytes);

class GaugeDoor {
  public:
    using Clock = std::chrono::steady_clock;
    // A silent connection is asked for the page after this, and closed after kGiveUp.
    static constexpr std::chrono::milliseconds kAskAfter{1000};
    static constexpr std::chrono::milliseconds kGiveUp{5000};
    // Connections judged at once; a newer one closes the oldest.
    static constexpr std::size_t kMaxWaiting = 8;

    explicit GaugeDoor(platform::SocketHandle listener) : listener(listener) {}
    ~GaugeDoor();
    GaugeDoor(const GaugeDoor&) = delete;
    GaugeDoor& operator=(const GaugeDoor&) = delete;

    // Waits up to timeoutMs for the gauge: its connection, with the bytes read of it so far in
    // `first`; kInvalidSocket when none came in the time. What it refuses it says on standard
    // error: the first at once, the rest counted at most every few seconds.
    platform::SocketHandle wait(int timeoutMs, std::string& first);

  private:
    struct Waiting {
        platform::SocketHandle socket;
        std::string bytes;
        Clock::time_point since;
        bool asked = false;
    };
    void refuse(std::size_t index, const char* why);

    platform::SocketHandle listener;
    std::vector<Waiting> waiting;
    RefusalReport report;
};

}  // namespace cdu
