// What the console says of the connections the gauge's port refuses: a web page can open them
// by the hundred, so the first is told at once and the rest as a count at most every few
// seconds.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace cdu {

class RefusalReport {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kEvery{5};

    // A connection closed for `why`: the line to print now, or "" while lines are held back.
    std::string refused(const std::string& why, Clock::time_point now);
    // The count of those held back once kEvery has passed since the last line, or "".
    std::string due(Clock::time_point now);

  private:
    bool told = false;
    Clock::time_point lastLine;
    std::size_t held = 0;
    std::string lastWhy;
};

}  // namespace cdu
