/*
 * Keeps one queue per source and merges them in turns when the keys are taken, which also forgets
 * the sources.
 */
#include "cdu/key_queue.h"

namespace cdu {

// The pointer holds only until a source is added or the list is cleared.
std::deque<KeyQueue::Key>* KeyQueue::queueOf(const std::string& source, bool make) {
    for (auto& [name, keys] : waiting) {
        if (name == source) {
            return &keys;
        }
    }
    if (!make) {
        return nullptr;
    }
    waiting.emplace_back(source, std::deque<Key>());
    return &waiting.back().second;
}

bool KeyQueue::push(const std::string& source, std::string word, Clock::time_point now) {
    // Looked up without creating, so that a refused source leaves no entry behind.
    std::deque<Key>* keys = queueOf(source, false);
    if (keys == nullptr) {
        if (waiting.size() >= kMaxSources) {
            return false;
        }
        keys = queueOf(source, true);
    }
    if (keys->size() >= kShare) {
        return false;
    }
    keys->push_back({std::move(word), now, true});
    return true;
}

void KeyQueue::pushAlways(const std::string& source, std::string word) {
    // Passes both limits by; the empty time is never read, as the key does not age.
    queueOf(source, true)->push_back({std::move(word), {}, false});
}

std::vector<std::string> KeyQueue::takeAll(Clock::time_point now) {
    std::vector<std::string> out;
    // One key per source each round: a1, a2 and b1 leave as a1, b1, a2.
    for (bool any = true; any;) {
        any = false;
        for (auto& [name, keys] : waiting) {
            if (!keys.empty()) {
                Key& key = keys.front();
                if (key.ages && now - key.queued > kMaxWait) {
                    ++dropped;
                } else {
                    out.push_back(std::move(key.word));
                }
                keys.pop_front();
                any = true;
            }
        }
    }
    waiting.clear();
    return out;
}

}  // namespace cdu
