#include "cdu/key_queue.h"

namespace cdu {

std::deque<std::string>* KeyQueue::queueOf(const std::string& source, bool make) {
    for (auto& [name, keys] : waiting) {
        if (name == source) {
            return &keys;
        }
    }
    if (!make) {
        return nullptr;
    }
    waiting.emplace_back(source, std::deque<std::string>());
    return &waiting.back().second;
}

bool KeyQueue::push(const std::string& source, std::string word) {
    std::deque<std::string>* keys = queueOf(source, false);
    if (keys == nullptr) {
        if (waiting.size() >= kMaxSources) {
            return false;
        }
        keys = queueOf(source, true);
    }
    if (keys->size() >= kShare) {
        return false;
    }
    keys->push_back(std::move(word));
    return true;
}

void KeyQueue::pushAlways(const std::string& source, std::string word) {
    queueOf(source, true)->push_back(std::move(word));
}

std::vector<std::string> KeyQueue::takeAll() {
    std::vector<std::string> out;
    for (bool any = true; any;) {
        any = false;
        for (auto& [name, keys] : waiting) {
            if (!keys.empty()) {
                out.push_back(std::move(keys.front()));
                keys.pop_front();
                any = true;
            }
        }
    }
    waiting.clear();
    return out;
}

}  // namespace cdu
