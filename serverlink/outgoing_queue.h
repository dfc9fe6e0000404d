// The texts on their way to the server: the unsent rest of the one being written and, behind
// it, the newest page. A page message is the whole screen, so a newer page replaces one that
// has not started; a text that has started is always finished first. So every text reaches the
// wire whole, NUL included, in order, never twice unless asked for, and the wire ends with the
// newest text. The writer is handed in, so the queue knows nothing of sockets.
#pragma once

#include <cstddef>
#include <cstring>

namespace serverlink {

enum class FlushResult {
    Done,     // everything is written
    Blocked,  // the writer takes nothing more now; the rest waits
    Failed,   // the writer reported an error; what waited is dropped
};

// Capacity: the longest text, its NUL included.
template <std::size_t Capacity>
class OutgoingQueue {
  public:
    // Puts a text of `length` characters in line. Unless force is set, a text equal to the
    // newest one changes nothing (false). False too for a text longer than the capacity.
    bool offer(const char* text, std::size_t length, bool force) {
        if (length + 1 > Capacity) {
            return false;
        }
        if (!force && equals(newestSlot(), text, length)) {
            return false;
        }
        if (current < 0) {
            // Keep the slot of the last text sent: a text equal to it is not sent twice.
            current = sent == 0 ? 1 : 0;
            store(current, text, length);
            written = 0;
            return true;
        }
        if (written == 0) {
            // Nothing of the current text is on the wire yet: the new one takes its place,
            // or is already what the wire ends with.
            if (!force && equals(sent, text, length)) {
                current = -1;
            } else {
                store(current, text, length);
            }
            return true;
        }
        if (!force && equals(current, text, length)) {
            // The text in flight is this one: once it is finished the wire shows it.
            next = -1;
            return true;
        }
        next = 1 - current;
        if (sent == next) {
            sent = -1;
        }
        store(next, text, length);
        return true;
    }

    // Hands the waiting bytes to write(data, size), which returns how many it took (more than
    // 0), 0 when it takes nothing now, or a negative value on error.
    template <typename Write>
    FlushResult flush(Write&& write) {
        while (current >= 0) {
            std::size_t left = lengths[current] - written;
            long n = write(slots[current] + written, left);
            if (n == 0) {
                return FlushResult::Blocked;
            }
            if (n < 0 || static_cast<std::size_t>(n) > left) {
                // Nothing more can follow on this connection. The newest text stays newest, so
                // an unchanged page is not offered to it again.
                sent = next >= 0 ? next : current;
                current = -1;
                next = -1;
                return FlushResult::Failed;
            }
            written += static_cast<std::size_t>(n);
            if (written == lengths[current]) {
                sent = current;
                current = next;
                next = -1;
                written = 0;
            }
        }
        return FlushResult::Done;
    }

    // Bytes wait to be written.
    bool waiting() const { return current >= 0; }

    // The text the wire will end with once everything is written ("" before the first).
    const char* newest() const {
        int slot = newestSlot();
        return slot >= 0 ? slots[slot] : "";
    }

  private:
    int newestSlot() const { return next >= 0 ? next : current >= 0 ? current : sent; }
    bool equals(int slot, const char* text, std::size_t length) const {
        if (slot < 0) {
            return length == 0;
        }
        return lengths[slot] == length + 1 && std::memcmp(slots[slot], text, length) == 0;
    }
    void store(int slot, const char* text, std::size_t length) {
        std::memcpy(slots[slot], text, length);
        slots[slot][length] = '\0';
        lengths[slot] = length + 1;
    }

    char slots[2][Capacity] = {};
    std::size_t lengths[2] = {};  // with the NUL
    int current = -1;             // slot being written; -1: nothing waits
    std::size_t written = 0;      // bytes of the current slot on the wire
    int next = -1;                // slot of the newest text, waiting behind a started one
    int sent = -1;                // slot still holding the last text wholly on the wire
};

}  // namespace serverlink
