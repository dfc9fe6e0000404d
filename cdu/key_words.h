// Key words typed at the terminal CDU: letters in any case name the look's keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cdu/page_view.h"

namespace cdu {

// The key word of the look (or "req_page") that a typed word names: "k" types K, "LEGS" is
// the Boeing LEGS key, "Lsk1" the first left line key; an up or down arrow (or Page Up / Page
// Down) as a terminal sends it is UP / DOWN (Airbus) or PREV / NEXT PAGE (Boeing). False for a word
// that is no key of the look, with the reason in words ("not a key of the Boeing CDU: foo", the
// word shown printable and cut short).
bool parseTypedKey(Look look, std::string_view typed, std::string& word, std::string& error);

// A typed word as the notes show it: printable, cut short.
std::string printableWord(std::string_view typed);

// The words of a typed line, split at spaces and tabs (a CR is a space); each escape
// sequence (an arrow key) is a word of its own.
std::vector<std::string> words(const std::string& line);

}  // namespace cdu
