// The keys waiting for the gauge, queued fairly by where they come from (a browser's address,
// the terminal): each source has a share of its own, so that one that floods fills only its own
// and the keys of every other still go, taken one of each source in turn.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace cdu {

class KeyQueue {
  public:
    // Keys of one source that may wait; more than any hand presses between two sends.
    static constexpr std::size_t kShare = 16;
    // Sources that may have keys waiting at once.
    static constexpr std::size_t kMaxSources = 64;

    // Queues a key of `source`: false when its share is full, or too many other sources wait.
    bool push(const std::string& source, std::string word);
    // Queues a key that must not be refused (the terminal's, typed or piped by the user).
    void pushAlways(const std::string& source, std::string word);
    // Every waiting key, one of each source in turn, in the order the sources came.
    std::vector<std::string> takeAll();
    void clear() { waiting.clear(); }
    bool empty() const { return waiting.empty(); }

  private:
    std::deque<std::string>* queueOf(const std::string& source, bool make);

    std::vector<std::pair<std::string, std::deque<std::string>>> waiting;
};

}  // namespace cdu
