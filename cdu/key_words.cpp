#include "cdu/key_words.h"

namespace cdu {

namespace {

// Enough of a mistyped word to recognise it on the status line.
constexpr std::size_t kShownLength = 32;

std::string withCase(std::string_view text, bool upper) {
    std::string out(text);
    for (char& c : out) {
        if (upper && c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (!upper && c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string printable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, kShownLength)) {
        auto b = static_cast<unsigned char>(c);
        out += b >= 0x20 && b < 0x7F ? c : '?';
    }
    if (text.size() > kShownLength) {
        out += "...";
    }
    return out;
}

// The key a terminal's arrow or page key sends (as ESC [ A, or ESC O A in application mode)
// stands for: up or down the page's list, or nothing.
int arrowDirection(std::string_view typed) {
    if (typed.size() < 3 || typed[0] != '\x1b' || (typed[1] != '[' && typed[1] != 'O')) {
        return 0;
    }
    const std::string_view rest = typed.substr(2);
    if (rest == "A" || rest == "5~") {
        return -1;
    }
    if (rest == "B" || rest == "6~") {
        return 1;
    }
    return 0;
}

}  // namespace

bool parseTypedKey(Look look, std::string_view typed, std::string& word, std::string& error) {
    word.clear();
    error.clear();
    // The arrows and Page Up / Page Down move through the page's list, as in the web CDU.
    if (const int direction = arrowDirection(typed); direction != 0) {
        word = look == Look::Airbus ? (direction < 0 ? "UP" : "DOWN")
                                    : (direction < 0 ? "prev" : "next");
        return true;
    }
    if (withCase(typed, false) == "req_page") {
        word = "req_page";
        return true;
    }
    // The look's words are all of one case but the line keys and the characters: try the word
    // as typed, then in capitals, then in small letters.
    for (const std::string& candidate :
         {std::string(typed), withCase(typed, true), withCase(typed, false)}) {
        if (isKeyWord(look, candidate)) {
            word = candidate;
            return true;
        }
    }
    error = std::string("not a key of the ") + (look == Look::Airbus ? "Airbus" : "Boeing") +
            " CDU: " + printable(typed);
    return false;
}

std::string printableWord(std::string_view typed) {
    return printable(typed);
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    auto blank = [&](std::size_t at) {
        return line[at] == ' ' || line[at] == '\t' || line[at] == '\r';
    };
    while (i < line.size()) {
        while (i < line.size() && blank(i)) {
            ++i;
        }
        std::size_t start = i;
        if (i < line.size() && line[i] == '\x1b') {
            // An escape sequence (an arrow key) is a word of its own, up to its final byte, so
            // that arrows typed one after the other are keys one after the other.
            ++i;
            if (i < line.size() && (line[i] == '[' || line[i] == 'O')) {
                ++i;
                while (i < line.size() && !blank(i) &&
                       !(static_cast<unsigned char>(line[i]) >= 0x40 &&
                         static_cast<unsigned char>(line[i]) <= 0x7E) &&
                       line[i] != '\x1b') {
                    ++i;
                }
                if (i < line.size() && !blank(i) && line[i] != '\x1b') {
                    ++i;
                }
            }
            out.push_back(line.substr(start, i - start));
            continue;
        }
        while (i < line.size() && !blank(i) && line[i] != '\x1b') {
            ++i;
        }
        if (i > start) {
            out.push_back(line.substr(start, i - start));
        }
    }
    return out;
}

}  // namespace cdu
