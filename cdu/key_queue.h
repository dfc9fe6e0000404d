// The keys waiting for the gauge, queued fairly by where they come from (a browser's address,
// the terminal): each source has a share of its own, so that one that floods fills only its own
// and the keys of every other still go, taken one of each source in turn.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace cdu {

class KeyQueue {
  public:
    using Clock = std::chrono::steady_clock;

    // Keys of one source that may wait; more than any hand presses between two sends.
    static constexpr std::size_t kShare = 16;
    // Sources that may have keys waiting at once.
    static constexpr std::size_t kMaxSources = 64;

    // A browser's key that waited longer than this for the gauge (stopped, or not reading) is
    // not sent: the pilot has pressed on or given up, and it would act on a later screen. The
    // page itself sends no key pressed longer ago than this.
    static constexpr std::chrono::seconds kMaxWait{2};

    // Queues a key of `source`: false when its share is full, or too many other sources wait.
    bool push(const std::string& source, std::string word, Clock::time_point now = Clock::now());
    // Queues a key that must not be refused (the terminal's, typed or piped by the user); it
    // goes however long it waits.
    void pushAlways(const std::string& source, std::string word);
    // Every waiting key, one of each source in turn, in the order the sources came; without
    // the browsers' keys that waited longer than kMaxWait by `now`, which are counted instead.
    std::vector<std::string> takeAll(Clock::time_point now = Clock::now());
    // The keys left out as too old since the last call.
    std::size_t takeDropped() { return std::exchange(dropped, 0); }
    void clear() { waiting.clear(); }
    bool empty() const { return waiting.empty(); }

  private:
    struct Key {
        std::string word;
        Clock::time_point queued;
        bool ages;
    };
    std::deque<Key>* queueOf(const std::string& source, bool make);

    std::vector<std::pair<std::string, std::deque<Key>>> waiting;
    std::size_t dropped = 0;
};

}  // namespace cdu
