// Words typed at the terminal CDU: any case of a key's letters names it, anything else is
// refused with the reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cdu/key_words.h"

namespace {

using cdu::Look;

// A key has one spelling per look, whatever case was typed: "init" becomes INIT on the Airbus,
// "LEGS" becomes legs on the Boeing, while single letters are capitals and lsk1 is small on both.
TEST(CduTypedKeys, NameTheLooksKeysInAnyCase) {
    struct Case {
        Look look;
        const char* typed;
        const char* word;
    };
    const Case cases[] = {
        {Look::Airbus, "k", "K"},
        {Look::Boeing, "k", "K"},
        {Look::Airbus, "K", "K"},
        {Look::Airbus, "7", "7"},
        {Look::Airbus, ".", "."},
        {Look::Boeing, "LEGS", "legs"},
        {Look::Boeing, "Legs", "legs"},
        {Look::Boeing, "DepArr", "deparr"},
        {Look::Airbus, "init", "INIT"},
        {Look::Airbus, "Fpln", "FPLN"},
        {Look::Airbus, "LSK1", "lsk1"},
        {Look::Boeing, "Rsk6", "rsk6"},
        {Look::Airbus, "CLEAR", "clear"},
        {Look::Boeing, "Del", "del"},
        {Look::Boeing, "SPACE", "space"},
        {Look::Airbus, "slash", "slash"},
        {Look::Airbus, "REQ_PAGE", "req_page"},
        {Look::Boeing, "req_page", "req_page"},
    };
    for (const Case& c : cases) {
        // Both start with leftover text, so the checks prove that success sets the word and also
        // empties the error.
        std::string word = "stale", error = "stale";
        EXPECT_TRUE(cdu::parseTypedKey(c.look, c.typed, word, error)) << c.typed << ": " << error;
        EXPECT_EQ(word, c.word) << c.typed;
        EXPECT_EQ(error, "") << c.typed;
    }
}

// A refusal empties the word as well as giving the reason, so a caller cannot send the key left
// from an earlier call.
TEST(CduTypedKeys, RefuseWhatIsNoKeyOfTheLookWithTheReason) {
    struct Case {
        Look look;
        // A std::string and not a char pointer, because one case holds a zero byte: "k\0" with
        // length 2 must be refused as "k?" and not be read as the key k.
        std::string typed;
        const char* error;
    };
    const Case cases[] = {
        {Look::Boeing, "foo", "not a key of the Boeing CDU: foo"},
        // Each look's function keys are its own.
        {Look::Boeing, "INIT", "not a key of the Boeing CDU: INIT"},
        {Look::Airbus, "legs", "not a key of the Airbus CDU: legs"},
        {Look::Airbus, "del", "not a key of the Airbus CDU: del"},
        {Look::Airbus, "lsk7", "not a key of the Airbus CDU: lsk7"},
        {Look::Airbus, "/", "not a key of the Airbus CDU: /"},
        // What reaches the status line is printable and short.
        {Look::Airbus, std::string("A\x1b[2J", 5), "not a key of the Airbus CDU: A?[2J"},
        {Look::Airbus, std::string("k\0", 2), "not a key of the Airbus CDU: k?"},
        {Look::Boeing, std::string(40, 'x'),
         "not a key of the Boeing CDU: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx..."},
    };
    for (const Case& c : cases) {
        std::string word = "stale", error;
        EXPECT_FALSE(cdu::parseTypedKey(c.look, c.typed, word, error)) << c.typed;
        EXPECT_EQ(word, "") << c.typed;
        EXPECT_EQ(error, c.error);
    }
}

// A terminal reads a line: arrows typed before Enter arrive as escape sequences, run together.
TEST(CduTypedKeys, ArrowsAndPageKeysMoveThroughTheList) {
    struct Case {
        const char* line;
        std::vector<std::string> airbus;
        std::vector<std::string> boeing;
    };
    const Case cases[] = {
        {"\x1b[B", {"DOWN"}, {"next"}},
        {"\x1b[A", {"UP"}, {"prev"}},
        {"\x1bOB\x1bOA", {"DOWN", "UP"}, {"next", "prev"}},  // application mode
        {"\x1b[5~\x1b[6~", {"UP", "DOWN"}, {"prev", "next"}},
        {"k\x1b[B\x1b[B lsk1", {"K", "DOWN", "DOWN", "lsk1"}, {"K", "next", "next", "lsk1"}},
    };
    for (const Case& c : cases) {
        // The same line is read for both looks, since splitting does not depend on the look and
        // only the naming of the keys does.
        for (Look look : {Look::Airbus, Look::Boeing}) {
            std::vector<std::string> got;
            for (const std::string& typed : cdu::words(c.line)) {
                std::string word, error;
                EXPECT_TRUE(cdu::parseTypedKey(look, typed, word, error)) << error;
                got.push_back(word);
            }
            EXPECT_EQ(got, look == Look::Airbus ? c.airbus : c.boeing);
        }
    }
    // Left and right are no keys of either look: refused, not taken for another key.
    for (const char* typed : {"\x1b[C", "\x1b[D", "\x1b"}) {
        // The third input is an escape byte with nothing after it, which must be refused like the
        // sequences that name no key.
        std::string word, error;
        EXPECT_FALSE(cdu::parseTypedKey(Look::Boeing, typed, word, error)) << typed;
    }
}

}  // namespace
