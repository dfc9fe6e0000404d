// The link's two byte-stream pieces without a socket: the outgoing queue against a writer that
// takes what a script says, and the splitting of received bytes into texts across chunks.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "serverlink/incoming_texts.h"
#include "serverlink/outgoing_queue.h"

namespace {

using serverlink::FlushResult;

// A peer that takes at most `room` bytes until it is given more; error makes it fail.
struct Wire {
    std::string bytes;
    std::size_t room = 0;
    bool error = false;

    long operator()(const char* data, std::size_t length) {
        if (error) {
            return -1;
        }
        std::size_t n = length < room ? length : room;
        bytes.append(data, n);
        room -= n;
        return static_cast<long>(n);
    }
    // The texts on the wire, each without its NUL; a trailing part without NUL is reported.
    std::vector<std::string> texts(std::string* rest = nullptr) const {
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t nul = bytes.find('\0'); nul != std::string::npos;
             nul = bytes.find('\0', start)) {
            out.push_back(bytes.substr(start, nul - start));
            start = nul + 1;
        }
        if (rest != nullptr) {
            *rest = bytes.substr(start);
        }
        return out;
    }
};

using Queue = serverlink::OutgoingQueue<16>;
using Texts = std::vector<std::string>;

bool offer(Queue& q, const std::string& text, bool force = false) {
    return q.offer(text.c_str(), text.size(), force);
}

TEST(OutgoingQueue, AStartedTextIsFinishedAndOnlyTheNewestWaitsBehindIt) {
    Queue q;
    Wire wire;
    EXPECT_STREQ(q.newest(), "");
    EXPECT_FALSE(q.waiting());

    wire.room = 3;
    ASSERT_TRUE(offer(q, "PAGE1"));
    EXPECT_EQ(q.flush(wire), FlushResult::Blocked);
    EXPECT_EQ(wire.bytes, "PAG");
    ASSERT_TRUE(offer(q, "PAGE2"));
    ASSERT_TRUE(offer(q, "PAGE3"));  // replaces PAGE2, which had not started
    EXPECT_STREQ(q.newest(), "PAGE3");
    EXPECT_TRUE(q.waiting());

    wire.room = 100;
    EXPECT_EQ(q.flush(wire), FlushResult::Done);
    EXPECT_EQ(wire.texts(), (Texts{"PAGE1", "PAGE3"}));
    EXPECT_EQ(wire.bytes.back(), '\0');
    EXPECT_FALSE(q.waiting());
    EXPECT_STREQ(q.newest(), "PAGE3");
}

TEST(OutgoingQueue, ATextNothingOfWhichIsOnTheWireIsReplaced) {
    Queue q;
    Wire wire;
    ASSERT_TRUE(offer(q, "OLD"));
    EXPECT_EQ(q.flush(wire), FlushResult::Blocked);  // the peer takes nothing
    ASSERT_TRUE(offer(q, "NEW"));
    wire.room = 100;
    EXPECT_EQ(q.flush(wire), FlushResult::Done);
    EXPECT_EQ(wire.texts(), Texts{"NEW"});
}

TEST(OutgoingQueue, UnchangedTextsAreDroppedUnlessForced) {
    Queue q;
    Wire wire;
    wire.room = 100;
    ASSERT_TRUE(offer(q, "A"));
    EXPECT_FALSE(offer(q, "A")) << "equal to the newest, still waiting";
    q.flush(wire);
    EXPECT_FALSE(offer(q, "A")) << "equal to the newest, written";
    EXPECT_TRUE(offer(q, "A", true));
    q.flush(wire);
    EXPECT_EQ(wire.texts(), (Texts{"A", "A"}));

    // Back to the text in flight: the one behind it is dropped, not sent after it.
    wire.room = 1;
    ASSERT_TRUE(offer(q, "B"));
    q.flush(wire);
    ASSERT_TRUE(offer(q, "C"));
    ASSERT_TRUE(offer(q, "B"));
    EXPECT_STREQ(q.newest(), "B");
    wire.room = 100;
    q.flush(wire);
    EXPECT_EQ(wire.texts(), (Texts{"A", "A", "B"}));

    // Back to the text the wire ends with before anything of the new one went out.
    wire.room = 0;
    ASSERT_TRUE(offer(q, "E"));
    q.flush(wire);
    ASSERT_TRUE(offer(q, "B"));
    EXPECT_FALSE(q.waiting());
    EXPECT_STREQ(q.newest(), "B");

    // Forced while in flight: sent again behind it.
    wire.room = 1;
    ASSERT_TRUE(offer(q, "D"));
    q.flush(wire);
    ASSERT_TRUE(offer(q, "D", true));
    wire.room = 100;
    q.flush(wire);
    EXPECT_EQ(wire.texts(), (Texts{"A", "A", "B", "D", "D"}));
}

TEST(OutgoingQueue, TooLongTextsAndWriteErrors) {
    Queue q;
    Wire wire;
    EXPECT_FALSE(offer(q, std::string(16, 'x'))) << "16 characters and the NUL do not fit";
    EXPECT_TRUE(offer(q, std::string(15, 'x')));

    wire.room = 4;
    q.flush(wire);
    ASSERT_TRUE(offer(q, "NEXT"));
    wire.error = true;
    EXPECT_EQ(q.flush(wire), FlushResult::Failed);
    EXPECT_FALSE(q.waiting()) << "nothing more goes out on a failed connection";
    wire.error = false;
    wire.room = 100;
    EXPECT_EQ(q.flush(wire), FlushResult::Done);
    EXPECT_EQ(wire.bytes, "xxxx");
}

// Offers and partial writes in random order: whatever the peer takes, the wire carries whole
// texts in the order offered, never the same twice in a row, and ends with the newest.
TEST(OutgoingQueue, RandomOffersAndPartialWritesKeepTheWireWhole) {
    std::mt19937 random(12345);
    for (int run = 0; run < 200; ++run) {
        Queue q;
        Wire wire;
        std::vector<std::string> offered;
        std::string newest;
        for (int step = 0; step < 60; ++step) {
            if (random() % 3 != 0) {
                // Short texts from a small set, so repeats and returns to the text in flight
                // are common.
                std::string text(1 + random() % 6, static_cast<char>('a' + random() % 3));
                if (offer(q, text)) {
                    offered.push_back(text);
                    newest = text;
                }
            } else {
                wire.room = random() % 5;
                EXPECT_NE(q.flush(wire), FlushResult::Failed);
            }
        }
        wire.room = 100000;
        ASSERT_EQ(q.flush(wire), FlushResult::Done);

        std::string rest;
        Texts sent = wire.texts(&rest);
        EXPECT_EQ(rest, "") << "run " << run;
        if (newest.empty()) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_FALSE(sent.empty()) << "run " << run;
        EXPECT_EQ(sent.back(), newest) << "run " << run;
        EXPECT_STREQ(q.newest(), newest.c_str());
        std::size_t at = 0;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (i > 0) {
                EXPECT_NE(sent[i], sent[i - 1]) << "run " << run << " text " << i;
            }
            // Each text on the wire is one that was offered, later than the one before it.
            while (at < offered.size() && offered[at] != sent[i]) {
                ++at;
            }
            ASSERT_LT(at, offered.size()) << "run " << run << ": " << sent[i] << " out of order";
            ++at;
        }
    }
}

// ---------------------------------------------------------------- incoming texts

using Incoming = serverlink::IncomingTexts<16>;

struct Collect {
    Texts* out;
    void operator()(const char* text) const { out->push_back(text); }
};

// A new connection begins with a whole text: the rest of one started on the old connection is
// not written, and the newest text stays the newest, so only a forced offer sends it again.
TEST(OutgoingQueue, ARestartDropsWhatWaitedAndKeepsTheNewest) {
    Queue q;
    Wire old;
    old.room = 3;
    ASSERT_TRUE(offer(q, "PAGE1"));
    EXPECT_EQ(q.flush(old), FlushResult::Blocked);
    ASSERT_TRUE(offer(q, "PAGE2"));  // waits behind the started PAGE1

    q.restart();
    EXPECT_FALSE(q.waiting());
    EXPECT_STREQ(q.newest(), "PAGE2");
    EXPECT_FALSE(offer(q, "PAGE2"));
    Wire fresh;
    fresh.room = 100;
    EXPECT_EQ(q.flush(fresh), FlushResult::Done);
    EXPECT_EQ(fresh.bytes, "");
    ASSERT_TRUE(offer(q, "PAGE2", true));
    EXPECT_EQ(q.flush(fresh), FlushResult::Done);
    EXPECT_EQ(fresh.texts(), (Texts{"PAGE2"}));
    ASSERT_TRUE(offer(q, "PAGE3"));
    EXPECT_EQ(q.flush(fresh), FlushResult::Done);
    EXPECT_EQ(fresh.texts(), (Texts{"PAGE2", "PAGE3"}));
}

TEST(IncomingTexts, EveryCutOfTheStreamGivesTheSameTexts) {
    using namespace std::string_literals;
    const std::string stream = "btnA_UP\0btnA_clear\0\0btnB_del\0req_page\0"s;
    const Texts expected{"btnA_UP", "btnA_clear", "btnB_del", "req_page"};
    for (std::size_t cut1 = 0; cut1 <= stream.size(); ++cut1) {
        for (std::size_t cut2 = cut1; cut2 <= stream.size(); ++cut2) {
            Incoming incoming;
            Texts got;
            incoming.add(stream.data(), cut1, Collect{&got});
            incoming.add(stream.data() + cut1, cut2 - cut1, Collect{&got});
            incoming.add(stream.data() + cut2, stream.size() - cut2, Collect{&got});
            EXPECT_EQ(got, expected) << "cut at " << cut1 << " and " << cut2;
            EXPECT_FALSE(incoming.holding());
        }
    }
}

TEST(IncomingTexts, HeldBytesWaitUntilCompletedOrReleased) {
    Incoming incoming;
    Texts got;
    EXPECT_TRUE(incoming.add("btnA_A\0btnA_U", 13, Collect{&got})) << "a new held part";
    EXPECT_EQ(got, Texts{"btnA_A"});
    EXPECT_TRUE(incoming.holding());
    EXPECT_FALSE(incoming.add("P", 1, Collect{&got})) << "still the same held part";
    EXPECT_EQ(got, Texts{"btnA_A"});
    EXPECT_TRUE(incoming.add(std::string("\0btnA_K", 7).data(), 7, Collect{&got}))
        << "completed, and another one began";
    EXPECT_EQ(got, (Texts{"btnA_A", "btnA_UP"}));
    incoming.release(Collect{&got});
    EXPECT_EQ(got, (Texts{"btnA_A", "btnA_UP", "btnA_K"}));
    EXPECT_FALSE(incoming.holding());
    incoming.release(Collect{&got});  // nothing held: nothing handed over
    EXPECT_FALSE(incoming.add(std::string("x\0", 2).data(), 2, Collect{&got}));
    EXPECT_EQ(got.size(), 4u);
}

TEST(IncomingTexts, ALongTextWithoutNulIsCutAtTheLimit) {
    Incoming incoming;
    Texts got;
    std::string bytes = std::string(40, 'x') + std::string("\0ok\0", 4);
    incoming.add(bytes.data(), 20, Collect{&got});
    incoming.add(bytes.data() + 20, bytes.size() - 20, Collect{&got});
    EXPECT_EQ(got, (Texts{std::string(16, 'x'), std::string(16, 'x'), std::string(8, 'x'), "ok"}));
}

}  // namespace
