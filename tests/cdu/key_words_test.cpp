// Words typed at the terminal CDU: any case of a key's letters names it, anything else is
// refused with the reason.
#include <gtest/gtest.h>

#include <string>

#include "cdu/key_words.h"

namespace {

using cdu::Look;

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
        std::string word = "stale", error = "stale";
        EXPECT_TRUE(cdu::parseTypedKey(c.look, c.typed, word, error)) << c.typed << ": " << error;
        EXPECT_EQ(word, c.word) << c.typed;
        EXPECT_EQ(error, "") << c.typed;
    }
}

TEST(CduTypedKeys, RefuseWhatIsNoKeyOfTheLookWithTheReason) {
    struct Case {
        Look look;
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

}  // namespace
