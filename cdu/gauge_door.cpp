/*
 * Sorts the connections on a listening socket until one proves to be the gauge. Each accepted
 * connection joins a list that outlives a single wait call, and its bytes pile up there until they
 * match the page prefix, differ from it, or time runs out. A match takes the connection off the
 * list and hands it to the caller with its bytes; a refusal is passed to the report and closes the
 * socket. The list stays in order of arrival, which the choice of the oldest relies on.
 */
#include "cdu/gauge_door.h"

#include <algorithm>
#include <cstdio>

namespace cdu {

namespace {

constexpr std::string_view kPage = "PAGE:";

// "GET /", "POST /" ...: an HTTP request line's start, as a browser sends it.
bool looksLikeHttp(std::string_view bytes) {
    // Needs at least one capital and then a space: "GET /" passes, "GET" alone does not.
    std::size_t letters = 0;
    while (letters < bytes.size() && bytes[letters] >= 'A' && bytes[letters] <= 'Z') {
        ++letters;
    }
    return letters > 0 && letters < bytes.size() && bytes[letters] == ' ';
}

void say(const std::string& line) {
    // An empty line from the report means there is nothing to print now.
    if (!line.empty()) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

}  // namespace

FirstBytes judgeFirstBytes(std::string_view bytes) {
    // Compares only as much as both sides have: no bytes or "PA" stay undecided, "PO" is refused
    // at its second byte, and "PAGE:" with more behind it is a page.
    const std::size_t n = bytes.size() < kPage.size() ? bytes.size() : kPage.size();
    if (bytes.substr(0, n) != kPage.substr(0, n)) {
        return FirstBytes::NotGauge;
    }
    return n == kPage.size() ? FirstBytes::Page : FirstBytes::Undecided;
}

GaugeDoor::~GaugeDoor() {
    // Only connections still waiting are closed here; one returned by wait has left the list and
    // belongs to the caller, and the listener is left open.
    for (const Waiting& w : waiting) {
        platform::closeSocket(w.socket);
    }
}

// Erasing moves later entries down by one, so a loop that calls this must run from the end.
void GaugeDoor::refuse(std::size_t index, const char* why) {
    say(report.refused(why, Clock::now()));
    platform::closeSocket(waiting[index].socket);
    waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(index));
}

platform::SocketHandle GaugeDoor::wait(int timeoutMs, std::string& first) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::vector<platform::SocketHandle> sockets{listener};
        for (const Waiting& w : waiting) {
            sockets.push_back(w.socket);
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        // At most 100 ms a pass, so the silent connections are timed even when nothing arrives,
        // and never negative once the end has passed. With a timeout of 0 one full pass still
        // runs.
        int slice =
            static_cast<int>(std::max<long long>(0, std::min<long long>(left.count(), 100)));
        std::vector<bool> ready;
        if (platform::waitAnyReadable(sockets, slice, ready)) {
            // The waiting first, newest last: their order in `sockets` is theirs plus one.
            for (std::size_t i = waiting.size(); i-- > 0;) {
                if (!ready[i + 1]) {
                    continue;
                }
                char buffer[512];
                long n = platform::receiveBytes(waiting[i].socket, buffer, sizeof buffer);
                // Closed by the other end or failed: dropped without a word to the report.
                if (n <= 0) {
                    platform::closeSocket(waiting[i].socket);
                    waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
                waiting[i].bytes.append(buffer, static_cast<std::size_t>(n));
                switch (judgeFirstBytes(waiting[i].bytes)) {
                    case FirstBytes::Page: {
                        platform::SocketHandle gauge = waiting[i].socket;
                        // Moved out before the erase destroys the entry. It may hold more than the
                        // prefix, so the caller must process these bytes before reading on.
                        first = std::move(waiting[i].bytes);
                        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
                        return gauge;
                    }
                    case FirstBytes::Undecided:
                        break;
                    case FirstBytes::NotGauge:
                        refuse(i, looksLikeHttp(waiting[i].bytes)
                                      ? "it sent an HTTP request (a web page posing as the gauge?)"
                                      : "it sent no page of the gauge");
                        break;
                }
            }
            // Accepted only after the loop above, because a change to the list before it would
            // break the match between `ready` and the entries.
            if (ready[0]) {
                platform::SocketHandle connection = platform::acceptConnection(listener);
                if (connection != platform::kInvalidSocket) {
                    if (waiting.size() >= kMaxWaiting) {
                        // Index 0 is the oldest, as new connections are added at the end.
                        refuse(0, "it sent no page of the gauge while others waited");
                    }
                    waiting.push_back({connection, {}, Clock::now(), false});
                }
            }
        }
        // The silent, once what they sent is read: asked once for the page, then given up.
        const Clock::time_point now = Clock::now();
        // Age counts from the accept, not from the last byte, so a connection stuck on half a
        // prefix is asked and closed too.
        for (std::size_t i = waiting.size(); i-- > 0;) {
            if (now - waiting[i].since >= kGiveUp) {
                refuse(i, "it sent no page of the gauge");
            } else if (!waiting[i].asked && now - waiting[i].since >= kAskAfter) {
                static const char kRequest[] = "req_page";
                // sizeof counts the closing null, so nine bytes are sent.
                platform::sendBytes(waiting[i].socket, kRequest, sizeof kRequest);
                waiting[i].asked = true;
            }
        }
        // Runs on every pass, so that refusals counted earlier are told even if no new one
        // follows.
        say(report.due(Clock::now()));
        if (Clock::now() >= end) {
            return platform::kInvalidSocket;
        }
    }
}

}  // namespace cdu
