// The keys waiting for the gauge: a share per source, taken one of each in turn.
#include "cdu/key_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cdu::KeyQueue;

TEST(CduKeyQueue, AFloodFillsOnlyItsOwnShare) {
    KeyQueue queue;
    int refused = 0;
    for (int i = 0; i < 1000; ++i) {
        refused += queue.push("192.0.2.9", "F" + std::to_string(i)) ? 0 : 1;
    }
    EXPECT_EQ(refused, static_cast<int>(1000 - KeyQueue::kShare));
    // The tablet's keys and the terminal's still go, and go first of their turn.
    EXPECT_TRUE(queue.push("192.0.2.5", "A"));
    EXPECT_TRUE(queue.push("192.0.2.5", "B"));
    queue.pushAlways("terminal", "T");
    std::vector<std::string> taken = queue.takeAll();
    ASSERT_EQ(taken.size(), KeyQueue::kShare + 3);
    EXPECT_EQ(std::vector<std::string>(taken.begin(), taken.begin() + 5),
              (std::vector<std::string>{"F0", "A", "T", "F1", "B"}));
    EXPECT_EQ(taken.back(), "F" + std::to_string(KeyQueue::kShare - 1));
    EXPECT_TRUE(queue.empty());
    // Taken, the share is free again.
    EXPECT_TRUE(queue.push("192.0.2.9", "F"));
}

TEST(CduKeyQueue, SourcesAreBoundedAndTheTerminalNeverRefused) {
    KeyQueue queue;
    for (std::size_t i = 0; i < KeyQueue::kMaxSources; ++i) {
        EXPECT_TRUE(queue.push("source " + std::to_string(i), "A"));
    }
    EXPECT_FALSE(queue.push("one more", "A"));
    EXPECT_TRUE(queue.push("source 3", "B"));  // a source that waits has its share still
    for (std::size_t i = 0; i < 3 * KeyQueue::kShare; ++i) {
        queue.pushAlways("terminal", "T");
    }
    EXPECT_EQ(queue.takeAll().size(), KeyQueue::kMaxSources + 1 + 3 * KeyQueue::kShare);
    queue.push("x", "A");
    queue.clear();
    EXPECT_TRUE(queue.takeAll().empty());
}

// A browser's key that waited past the bound for a gauge that took none (stopped, or not
// reading) is not sent later; the keys of its turn that are fresh still go, in order, and the
// terminal's go however long they waited.
TEST(CduKeyQueue, ABrowsersKeyThatWaitedTooLongIsNotSent) {
    using namespace std::chrono_literals;
    const KeyQueue::Clock::time_point t0{};
    KeyQueue queue;
    EXPECT_TRUE(queue.push("192.0.2.5", "OLD1", t0));
    EXPECT_TRUE(queue.push("192.0.2.5", "OLD2", t0 + 500ms));
    queue.pushAlways("terminal", "T");
    EXPECT_TRUE(queue.push("192.0.2.6", "EDGE", t0 + 1s));
    EXPECT_TRUE(queue.push("192.0.2.5", "NEW", t0 + 2900ms));
    // At t0 + 3 s: OLD1 and OLD2 waited 3 and 2.5 s; EDGE exactly the bound.
    EXPECT_EQ(queue.takeAll(t0 + 3s), (std::vector<std::string>{"T", "EDGE", "NEW"}));
    EXPECT_EQ(queue.takeDropped(), 2u);
    EXPECT_EQ(queue.takeDropped(), 0u);
    EXPECT_TRUE(queue.empty());
    // A share freed by dropping takes keys again.
    for (std::size_t i = 0; i < KeyQueue::kShare; ++i) {
        EXPECT_TRUE(queue.push("192.0.2.5", "K", t0 + 3s));
    }
    EXPECT_EQ(queue.takeAll(t0 + 3s).size(), KeyQueue::kShare);
    EXPECT_EQ(queue.takeDropped(), 0u);
}

}  // namespace
