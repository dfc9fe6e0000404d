/*
 * Turns the text of a page message into a PageView, and a key word into the text sent for it.
 * parsePage checks the prefix, empties its output and hands the whole message to the parser of the
 * look. The Airbus parser finds its place by the last 24 colour markers, the Boeing parser by the
 * first field that reads as a page number. pageLook runs the same parsers to find out which look
 * fits. No state is kept between calls.
 */
#include "cdu/page_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include "serverlink/key_message.h"

namespace cdu {

namespace {

constexpr std::size_t kAirbusCells = 24;
constexpr std::size_t kBoeingCells = 30;

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Position of every ":#RRGGBB!" cell marker.
std::vector<std::size_t> cellMarkers(std::string_view m) {
    std::vector<std::size_t> found;
    // A marker is nine characters long, so this bound keeps m[i + 8] inside the text.
    for (std::size_t i = 0; i + 9 <= m.size(); ++i) {
        if (m[i] == ':' && m[i + 1] == '#' && m[i + 8] == '!' &&
            std::all_of(m.begin() + i + 2, m.begin() + i + 8, isHex)) {
            found.push_back(i);
            // With the loop's own step this moves nine characters on, just past the marker's '!'.
            i += 8;
        }
    }
    return found;
}

// Empty fields are kept, since fields are told apart by position: "a::b" gives "a", "" and "b",
// and an empty text gives one empty field. The parts point into m and must not outlive its
// characters.
std::vector<std::string_view> split(std::string_view m, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = m.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(m.substr(start));
            return parts;
        }
        parts.push_back(m.substr(start, end - start));
        start = end + 1;
    }
}

// Puts back the ':' that split took out, for the parts from `from` up to but not including `to`.
std::string join(const std::vector<std::string_view>& parts, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) {
            out += ':';
        }
        out += parts[i];
    }
    return out;
}

// Digits on both sides of the first slash and nothing else: "1/2" passes, "/2" and "1/2/3" do not.
bool isPageNumber(std::string_view s) {
    std::size_t slash = s.find('/');
    auto digits = [](std::string_view d) {
        return !d.empty() &&
               std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return slash != std::string_view::npos && digits(s.substr(0, slash)) &&
           digits(s.substr(slash + 1));
}

bool parseAirbus(std::string_view m, PageView& out) {
    std::vector<std::size_t> markers = cellMarkers(m);
    if (markers.size() < kAirbusCells) {
        return false;
    }
    // A text that happens to hold a marker shifts the header, never the 24 cells at the end.
    markers.erase(markers.begin(), markers.end() - kAirbusCells);
    std::string_view header = m.substr(5, markers[0] - 5);
    // The header is read from its right end, down mark, up mark, then scratchpad, so a title may
    // hold ':' itself: "A:B:PAD:U:D" gives the title "A:B" and the scratchpad "PAD".
    std::size_t d = header.rfind(':');
    std::size_t u = d == std::string_view::npos ? d : header.rfind(':', d - 1);
    // At u == 0 the search position u - 1 would wrap round and search the whole header again.
    std::size_t s =
        u == std::string_view::npos || u == 0 ? std::string_view::npos : header.rfind(':', u - 1);
    if (s == std::string_view::npos) {
        return false;
    }
    out.title = header.substr(0, s);
    out.scratchpad = header.substr(s + 1, u - s - 1);
    out.up = header.substr(u + 1, d - u - 1) == "U";
    out.down = header.substr(d + 1) == "D";
    for (std::size_t i = 0; i < kAirbusCells; ++i) {
        std::size_t start = markers[i];
        std::size_t end = i + 1 < kAirbusCells ? markers[i + 1] : m.size();
        // The first 12 markers fill the data cells and the next 12 the labels, so marker 12 opens
        // labels[0].
        Cell& cell = i < 12 ? out.data[i] : out.labels[i - 12];
        cell.colour = m.substr(start + 1, 7);
        cell.text = m.substr(start + 9, end - start - 9);
    }
    return true;
}

bool parseBoeing(std::string_view m, PageView& out) {
    std::vector<std::string_view> f = split(m, ':');
    // Field 0 is "PAGE" and field 1 opens the title, so the search starts at 2: a title that looks
    // like "1/2" is not taken for the page number.
    std::size_t number = 2;
    while (number < f.size() && !isPageNumber(f[number])) {
        ++number;
    }
    // Also catches a message without a page number, where number has reached f.size(). The
    // shortest page has 34 fields: "PAGE", title, number, scratchpad and the 30 cells.
    if (number + 2 + kBoeingCells > f.size()) {
        return false;
    }
    out.title = join(f, 1, number);
    out.pageNumber = f[number];
    out.scratchpad = f[number + 1];
    std::size_t first = number + 2;
    // Texts holding ':' give surplus fields: they go to the last centre line.
    for (std::size_t i = 0; i < kBoeingCells; ++i) {
        std::string text =
            i + 1 < kBoeingCells ? std::string(f[first + i]) : join(f, first + i, f.size());
        if (i < 12) {
            Cell& cell = out.data[i];
            // Only the first data line can be marked, and the '!' is taken off its text: "!ABC"
            // shows as a highlighted "ABC".
            cell.highlight = i == 0 && !text.empty() && text[0] == '!';
            cell.text = cell.highlight ? text.substr(1) : text;
        } else if (i < 24) {
            out.labels[i - 12].text = text;
        } else {
            out.centre[i - 24] = text;
        }
    }
    return true;
}

}  // namespace

std::string glyph(char c) {
    auto b = static_cast<unsigned char>(c);
    if (c == '@') {
        return "\xC2\xB0";
    }
    if (b < 0x20 || (b >= 0x80 && b < 0xA0) || b == 0x7F) {
        return "?";
    }
    if (b >= 0xA0) {
        // From 0xA0 up, code page 1252 and Unicode share their numbers, so two UTF-8 bytes are
        // enough: 0xE9 becomes 0xC3 0xA9.
        return {static_cast<char>(0xC0 | (b >> 6)), static_cast<char>(0x80 | (b & 0x3F))};
    }
    return std::string(1, c);
}

// Without the prefix `out` is left as it was; with it, a page that fails to parse leaves `out`
// empty.
bool parsePage(std::string_view message, Look look, PageView& out) {
    if (message.substr(0, 5) != "PAGE:") {
        return false;
    }
    out = PageView{};
    return look == Look::Airbus ? parseAirbus(message, out) : parseBoeing(message, out);
}

std::optional<Look> pageLook(std::string_view message) {
    PageView ignored;
    for (Look look : {Look::Airbus, Look::Boeing}) {
        if (parsePage(message, look, ignored)) {
            return look;
        }
    }
    return std::nullopt;
}

const char* lookTitle(Look look) {
    return look == Look::Airbus ? "Airbus" : "Boeing";
}

// The word is not checked here, which is isKeyWord's part: "lsk1" becomes "btnA_lsk1" for Airbus.
std::string keyMessage(Look look, std::string_view word) {
    if (word == "req_page") {
        return std::string(word);
    }
    std::string text = "btn";
    text += look == Look::Airbus ? 'A' : 'B';
    text += '_';
    text += word;
    return text;
}

bool isKeyWord(Look look, std::string_view word) {
    // parseKeyWord gets a C string and would see only what stands before a NUL, so "A", NUL, "B"
    // would pass as "A".
    if (word.find('\0') != std::string_view::npos) {
        return false;
    }
    // The gauge's own vocabulary, narrowed to what the unit's keys send: the characters on its
    // keys (space and slash go as words) and one line-select key per row.
    const std::string text(word);
    const fmc::KeyPress key = serverlink::parseKeyWord(
        text.c_str(), look == Look::Airbus ? serverlink::kAirbusLetter : serverlink::kBoeingLetter);
    switch (key.kind) {
        case fmc::KeyPress::Kind::None:
            return false;
        case fmc::KeyPress::Kind::Character:
            // A single character must be on the keyboard; a longer word of this kind is a named
            // character and passes.
            if (text.size() == 1) {
                char c = text[0];
                return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
            }
            return true;
        case fmc::KeyPress::Kind::LineSelect:
            return text.size() == 4 && text[3] >= '1' && text[3] <= '6';
        case fmc::KeyPress::Kind::Clear:
        case fmc::KeyPress::Kind::Function:
            return true;
    }
    return false;
}

}  // namespace cdu
