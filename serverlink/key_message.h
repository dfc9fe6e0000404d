// Key messages from the server: "btn", the look letter, one separator character, the key word.
// Parsing is pure: text in, the key it names for the FMC out.
#pragma once

#include "fmc/keys.h"

namespace serverlink {

constexpr char kAirbusLetter = 'A';
constexpr char kBoeingLetter = 'B';

struct KeyMessage {
    enum class Status : unsigned char {
        NotAKey,    // no "btn" prefix: dropped
        WrongLook,  // a key of the other look's CDU
        Key,        // a key of this look; key.kind is None for a word the look does not know
    };
    Status status = Status::NotAKey;
    fmc::KeyPress key;
};

// The key a message names for the look of lookLetter.
KeyMessage parseKeyMessage(const char* text, char lookLetter);

// The key a key word names in the look of lookLetter; kind None when it names none.
fmc::KeyPress parseKeyWord(const char* word, char lookLetter);

}  // namespace serverlink
