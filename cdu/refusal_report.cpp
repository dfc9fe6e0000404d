/*
 * Limits the lines about refused connections: refused tells or counts each one, and due gives the
 * count once the wait is over.
 */
#include "cdu/refusal_report.h"

namespace cdu {

std::string RefusalReport::refused(const std::string& why, Clock::time_point now) {
    // While some are held, a new refusal joins them, so that due's line counts them all.
    if (!told || (held == 0 && now - lastLine >= kEvery)) {
        told = true;
        lastLine = now;
        return "tavisk-cdu: closed a connection on the gauge's port: " + why;
    }
    ++held;
    lastWhy = why;
    return due(now);
}

std::string RefusalReport::due(Clock::time_point now) {
    if (held == 0 || now - lastLine < kEvery) {
        return "";
    }
    const std::string line = "tavisk-cdu: closed " + std::to_string(held) + " more connection" +
                             (held == 1 ? "" : "s") + " on the gauge's port (the last: " + lastWhy +
                             ")";
    held = 0;
    lastLine = now;
    return line;
}

}  // namespace cdu
