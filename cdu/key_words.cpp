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

}  // namespace

bool parseTypedKey(Look look, std::string_view typed, std::string& word, std::string& error) {
    word.clear();
    error.clear();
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
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            ++i;
        }
        if (i > start) {
            out.push_back(line.substr(start, i - start));
        }
    }
    return out;
}

}  // namespace cdu
