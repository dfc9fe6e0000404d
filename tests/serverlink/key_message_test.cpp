// Key messages of both looks read without a link: the text in, the key the FMC gets out.
#include <gtest/gtest.h>

#include <string>

#include "serverlink/key_message.h"

namespace {

using fmc::FunctionKey;
using fmc::KeyPress;
using serverlink::KeyMessage;

// Built with append: GCC 12 warns (-Wrestrict) about a literal + std::string in optimised builds.
std::string function(FunctionKey key) {
    // Expected texts and results are both built here, so the tables compare enum numbers without
    // writing any of them down.
    return std::string("function:").append(std::to_string(static_cast<int>(key)));
}

// Folds status, kind and payload into one string, so that a table row needs one comparison and a
// failure prints readable text. The status is examined first, because the key is looked at only
// when the status is Key.
std::string describe(const KeyMessage& m) {
    switch (m.status) {
        case KeyMessage::Status::NotAKey:
            return "dropped";
        case KeyMessage::Status::WrongLook:
            return "wrong look";
        case KeyMessage::Status::Key:
            break;
    }
    const KeyPress& k = m.key;
    switch (k.kind) {
        case KeyPress::Kind::None:
            // "nothing" is a message with the right look letter whose word names no key. It is
            // kept apart from "dropped", which is a text that is no key message at all.
            return "nothing";
        case KeyPress::Kind::Clear:
            return "clear";
        case KeyPress::Kind::Character:
            return std::string("type:") + k.character;
        case KeyPress::Kind::LineSelect:
            // Line keys count from 0 down the left side and then the right: "lsk1" gives 0, "rsk1"
            // gives 6 and "rsk6" gives 11.
            return std::string("select:").append(std::to_string(k.lineKey));
        case KeyPress::Kind::Function:
            return function(k.function);
    }
    // Reached only if the kind is none of the enumerators above. No table expects "?", so such a
    // value fails its case.
    return "?";
}

struct Case {
    const char* text;
    std::string expected;
};

TEST(KeyMessage, AirbusVocabulary) {
    // The line-key rows show that the limit is on the resulting index and not on the digit: "lsk7"
    // gives 6, the same as "rsk1", while "rsk7" would give 12 and is refused. The 0xFF and 0x80
    // rows put bytes that are negative in a signed char where the digit belongs.
    const Case cases[] = {
        {"btnA_clear", "clear"},
        {"btnA_space", "type: "},
        {"btnA_slash", "type:/"},
        {"btnA_1", "type:1"},
        {"btnA-Q", "type:Q"},  // the separator is not examined
        {"btnA_\xB0", "type:\xB0"},
        {"btnA_lsk1", "select:0"},
        {"btnA_lsk6", "select:5"},
        {"btnA_lsk7", "select:6"},
        {"btnA_rsk1", "select:6"},
        {"btnA_rsk6", "select:11"},
        {"btnA_lsk1x", "select:0"},  // only the digit after "lsk" counts
        {"btnA_lsk", "nothing"},
        {"btnA_lsk0", "nothing"},
        {"btnA_rsk7", "nothing"},
        {"btnA_lskA", "nothing"},
        {"btnA_lsk\xFF", "nothing"},
        {"btnA_rsk\x80", "nothing"},
        {"btnA_INIT", function(FunctionKey::Init)},
        {"btnA_DIR", function(FunctionKey::Direct)},
        {"btnA_FPLN", function(FunctionKey::FlightPlan)},
        {"btnA_RADNAV", function(FunctionKey::RadioNav)},
        {"btnA_DATA", function(FunctionKey::Data)},
        {"btnA_MENU", function(FunctionKey::Menu)},
        {"btnA_AIRPORT", function(FunctionKey::Airport)},
        {"btnA_UP", function(FunctionKey::Up)},
        {"btnA_DOWN", function(FunctionKey::Down)},
        {"btnA_Init", "nothing"},  // words are compared exactly
        {"btnA_clearx", "nothing"},
        {"btnA_menu", "nothing"},  // a Boeing word
        {"btnA_del", "nothing"},
        {"btnA_", "nothing"},
        {"btnA", "nothing"},
        {"btnB_1", "wrong look"},
        {"btnB_lsk1", "wrong look"},
        {"btn", "wrong look"},
        {"", "dropped"},
        {"BTNA_1", "dropped"},
        {"xbtnA_1", "dropped"},
        {"req_pag", "dropped"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(serverlink::parseKeyMessage(c.text, 'A')), c.expected) << c.text;
    }
}

TEST(KeyMessage, BoeingVocabulary) {
    // The line keys follow the Airbus numbering, so "rsk3" is 6 + 2 = 8. Only the function words
    // differ between the looks, which is why words of the other look appear here with the letter B
    // and must yield nothing.
    const Case cases[] = {
        {"btnB_del", function(FunctionKey::Delete)},
        {"btnB_clear", "clear"},
        {"btnB_space", "type: "},
        {"btnB_slash", "type:/"},
        {"btnB_7", "type:7"},
        {"btnB_lsk2", "select:1"},
        {"btnB_rsk3", "select:8"},
        {"btnB_initref", function(FunctionKey::InitRef)},
        {"btnB_legs", function(FunctionKey::Legs)},
        {"btnB_rte", function(FunctionKey::Route)},
        {"btnB_deparr", function(FunctionKey::DepArr)},
        {"btnB_prog", function(FunctionKey::Progress)},
        {"btnB_menu", function(FunctionKey::Menu)},
        {"btnB_next", function(FunctionKey::NextPage)},
        {"btnB_prev", function(FunctionKey::PrevPage)},
        {"btnB_INIT", "nothing"},  // upper case is an Airbus word
        {"btnB_UP", "nothing"},
        {"btnB_Legs", "nothing"},
        {"btnB_lsk", "nothing"},
        {"btnB_lsk0", "nothing"},
        {"btnB_rsk7", "nothing"},
        {"btnA_1", "wrong look"},
        {"btnA_del", "wrong look"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(serverlink::parseKeyMessage(c.text, 'B')), c.expected) << c.text;
    }
}

TEST(KeyMessage, NullTextIsDropped) {
    // Null must end as "dropped", like the empty text. The word parser is called directly as well,
    // because it returns a bare KeyPress with no status, so there only the kind can show that no
    // key was found.
    EXPECT_EQ(describe(serverlink::parseKeyMessage(nullptr, 'A')), "dropped");
    EXPECT_EQ(serverlink::parseKeyWord(nullptr, 'B').kind, KeyPress::Kind::None);
}

}  // namespace
