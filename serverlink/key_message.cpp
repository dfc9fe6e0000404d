/*
 * Turns a key text from the server into a key press, keeping no state between calls. The message
 * parser checks the prefix and the look letter, then hands the rest to the word parser, which
 * tries the shared words, single characters and line select keys before the look's own table. An
 * unknown word still gives status Key, with the key press left at its default.
 */
#include "serverlink/key_message.h"

#include <cstring>

namespace serverlink {

namespace {

using fmc::FunctionKey;
using fmc::KeyPress;

struct Word {
    const char* text;
    FunctionKey key;
};

constexpr Word kAirbusWords[] = {
    {"INIT", FunctionKey::Init},       {"DIR", FunctionKey::Direct},
    {"FPLN", FunctionKey::FlightPlan}, {"RADNAV", FunctionKey::RadioNav},
    {"DATA", FunctionKey::Data},       {"MENU", FunctionKey::Menu},
    {"AIRPORT", FunctionKey::Airport}, {"UP", FunctionKey::Up},
    {"DOWN", FunctionKey::Down},
};

constexpr Word kBoeingWords[] = {
    {"del", FunctionKey::Delete},    {"initref", FunctionKey::InitRef},
    {"legs", FunctionKey::Legs},     {"rte", FunctionKey::Route},
    {"deparr", FunctionKey::DepArr}, {"prog", FunctionKey::Progress},
    {"menu", FunctionKey::Menu},     {"next", FunctionKey::NextPage},
    {"prev", FunctionKey::PrevPage},
};

KeyPress character(char c) {
    KeyPress key;
    key.kind = KeyPress::Kind::Character;
    key.character = c;
    return key;
}

// "lsk"/"rsk" and the digit after it: key d - '1', plus 6 on the right. A key number outside
// 0-11 (no digit, or a character before '1') names no key.
KeyPress lineSelect(const char* word) {
    KeyPress key;
    // For example, "rsk3" gives 2 + 6 = 8 and "lsk1" gives 0. The caller has matched three
    // letters, so word[3] is at worst the terminator.
    int number = static_cast<unsigned char>(word[3]) - '1' + (word[0] == 'r' ? 6 : 0);
    if (word[3] != '\0' && number >= 0 && number <= 11) {
        key.kind = KeyPress::Kind::LineSelect;
        key.lineKey = number;
    }
    return key;
}

template <std::size_t N>
KeyPress functionWord(const char* word, const Word (&words)[N]) {
    KeyPress key;
    // The match is exact, case included: "MENU" is an Airbus word, "menu" a Boeing one.
    for (const Word& w : words) {
        if (std::strcmp(word, w.text) == 0) {
            key.kind = KeyPress::Kind::Function;
            key.function = w.key;
            break;
        }
    }
    return key;
}

}  // namespace

KeyPress parseKeyWord(const char* word, char lookLetter) {
    if (word == nullptr) {
        return {};
    }
    // The words both looks share, matched first.
    if (std::strcmp(word, "clear") == 0) {
        KeyPress key;
        key.kind = KeyPress::Kind::Clear;
        return key;
    }
    if (std::strcmp(word, "space") == 0) {
        return character(' ');
    }
    if (std::strcmp(word, "slash") == 0) {
        return character('/');
    }
    // A one-character word stands for that character, its case kept; an empty word goes on and
    // matches nothing below.
    if (word[0] != '\0' && word[1] == '\0') {
        return character(word[0]);
    }
    if (std::strncmp(word, "lsk", 3) == 0 || std::strncmp(word, "rsk", 3) == 0) {
        return lineSelect(word);
    }
    if (lookLetter == kAirbusLetter) {
        return functionWord(word, kAirbusWords);
    }
    if (lookLetter == kBoeingLetter) {
        return functionWord(word, kBoeingWords);
    }
    return {};
}

KeyMessage parseKeyMessage(const char* text, char lookLetter) {
    KeyMessage message;
    if (text == nullptr || std::strncmp(text, "btn", 3) != 0) {
        return message;
    }
    // A bare "btn" ends here too, as its terminator is neither look's letter, so text[4] is read
    // only when it exists.
    if (text[3] != lookLetter) {
        message.status = KeyMessage::Status::WrongLook;
        return message;
    }
    message.status = KeyMessage::Status::Key;
    // Character 4 is a separator nobody reads; a text that stops before the word has none.
    const char* word = text[4] == '\0' ? text + 4 : text + 5;
    // In "btnA_lsk2" the word is "lsk2", which gives line key 1; in "btnA" it is empty.
    message.key = parseKeyWord(word, lookLetter);
    return message;
}

}  // namespace serverlink
