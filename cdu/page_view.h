// What both faces of tavisk-cdu read of a page message (its fields) and write as keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cdu {

enum class Look { Airbus, Boeing };

struct Cell {
    std::string colour;  // "#RRGGBB" (Airbus), empty for the Boeing look
    std::string text;
    bool highlight = false;  // Boeing: the first data line is marked with "!"
};

struct PageView {
    std::string title;
    std::string scratchpad;
    std::string pageNumber;  // Boeing "n/m"
    bool up = false;         // Airbus "U"
    bool down = false;       // Airbus "D"
    Cell data[12];
    Cell labels[12];
    std::string centre[6];  // Boeing
};

// False when the text is not a page message of the look.
bool parsePage(std::string_view message, Look look, PageView& out);

// The look whose page message this is, or none for a text that is a page of neither. An Airbus
// message ends in 24 cells each opened by its colour (":#RRGGBB!"), which no Boeing page
// writes; a Boeing message has no colours and its page number ("n/m") after the title, which
// an Airbus scratchpad may hold too: the colours are looked for first.
std::optional<Look> pageLook(std::string_view message);

// "Airbus" or "Boeing".
const char* lookTitle(Look look);

// The key message text for a key word, without its NUL: "btn", look letter, '_', word;
// "req_page" stays as it is.
std::string keyMessage(Look look, std::string_view word);

// A word that a key of the look's unit sends: its function keys, lsk1-6 and rsk1-6, clear,
// space, slash and the characters of its keyboard (A-Z, 0-9 and the decimal point).
bool isKeyWord(Look look, std::string_view word);

// One byte of a page text as UTF-8: code page 1252, '@' (the phone's degree sign) as a degree
// sign, control bytes as '?'.
std::string glyph(char c);

}  // namespace cdu
