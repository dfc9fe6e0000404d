#include "cdu/page_view.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "serverlink/key_message.h"

namespace cdu {

namespace {

constexpr std::size_t kAirbusCells = 24;
constexpr std::size_t kBoeingCells = 30;
constexpr std::size_t kScreenWidth = 24;

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Position of every ":#RRGGBB!" cell marker.
std::vector<std::size_t> cellMarkers(std::string_view m) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i + 9 <= m.size(); ++i) {
        if (m[i] == ':' && m[i + 1] == '#' && m[i + 8] == '!' &&
            std::all_of(m.begin() + i + 2, m.begin() + i + 8, isHex)) {
            found.push_back(i);
            i += 8;
        }
    }
    return found;
}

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
    std::size_t d = header.rfind(':');
    std::size_t u = d == std::string_view::npos ? d : header.rfind(':', d - 1);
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
        Cell& cell = i < 12 ? out.data[i] : out.labels[i - 12];
        cell.colour = m.substr(start + 1, 7);
        cell.text = m.substr(start + 9, end - start - 9);
    }
    return true;
}

bool parseBoeing(std::string_view m, PageView& out) {
    std::vector<std::string_view> f = split(m, ':');
    std::size_t number = 2;
    while (number < f.size() && !isPageNumber(f[number])) {
        ++number;
    }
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

std::string display(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += glyph(c);
    }
    return out;
}

// Columns a displayed text takes (UTF-8 continuation bytes take none).
std::size_t width(std::string_view shown) {
    return static_cast<std::size_t>(std::count_if(shown.begin(), shown.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string ansiColour(const std::string& colour) {
    if (colour.size() != 7) {
        return {};
    }
    unsigned r = 0, g = 0, b = 0;
    if (std::sscanf(colour.c_str(), "#%2x%2x%2x", &r, &g, &b) != 3) {
        return {};
    }
    char sequence[32];
    std::snprintf(sequence, sizeof sequence, "\x1b[38;2;%u;%u;%um", r, g, b);
    return sequence;
}

struct Piece {
    std::string shown;
    std::string style;  // ANSI sequence or empty
};

Piece piece(const Cell& cell, bool colours, bool small) {
    Piece p{display(cell.text), {}};
    if (colours) {
        p.style = ansiColour(cell.colour);
        if (small) {
            p.style += "\x1b[2m";
        }
        if (cell.highlight) {
            p.style += "\x1b[7m";
        }
    }
    return p;
}

std::string styled(const Piece& p) {
    if (p.style.empty() || p.shown.empty()) {
        return p.shown;
    }
    return p.style + p.shown + "\x1b[0m";
}

// One screen row: left text at the left edge, right text at the right, centre text between.
std::string row(const Piece& left, const Piece& centre, const Piece& right, std::size_t w) {
    std::size_t lw = width(left.shown), cw = width(centre.shown), rw = width(right.shown);
    std::string line = "|";
    line += styled(left);
    std::size_t used = lw;
    if (cw > 0) {
        std::size_t at = w > cw ? (w - cw) / 2 : 0;
        at = std::max(at, used + (used > 0 ? 1 : 0));
        line += std::string(at - used, ' ') + styled(centre);
        used = at + cw;
    }
    std::size_t gap = w > used + rw ? w - used - rw : (rw > 0 ? 1 : 0);
    line += std::string(gap, ' ') + styled(right);
    used += gap + rw;
    if (used < w) {
        line += std::string(w - used, ' ');
    }
    return line + "|\n";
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
        return {static_cast<char>(0xC0 | (b >> 6)), static_cast<char>(0x80 | (b & 0x3F))};
    }
    return std::string(1, c);
}

bool parsePage(std::string_view message, Look look, PageView& out) {
    if (message.substr(0, 5) != "PAGE:") {
        return false;
    }
    out = PageView{};
    return look == Look::Airbus ? parseAirbus(message, out) : parseBoeing(message, out);
}

std::string renderScreen(const PageView& page, Look look, bool colours) {
    // Wide enough for the longest row of this page, never narrower than the CDU's 24 columns.
    std::size_t w = kScreenWidth;
    auto need = [&w](std::size_t n) { w = std::max(w, n); };
    for (int i = 0; i < 6; ++i) {
        std::size_t centre = look == Look::Boeing ? width(display(page.centre[i])) : 0;
        need(width(display(page.data[i].text)) + width(display(page.data[i + 6].text)) + centre +
             2);
        need(width(display(page.labels[i].text)) + width(display(page.labels[i + 6].text)) + 1);
    }
    std::string marks;
    if (look == Look::Airbus) {
        marks = std::string(page.up ? "U" : " ") + (page.down ? "D" : " ");
    } else {
        marks = page.pageNumber;
    }
    need(width(display(page.title)) + marks.size() + 2);
    need(width(display(page.scratchpad)));

    const std::string border = std::string(1, '+').append(w, '-').append("+\n");
    std::string screen = border;
    Piece none;
    Piece title{display(page.title), colours ? "\x1b[1m" : ""};
    screen += row(none, title, Piece{marks, {}}, w);
    for (int i = 0; i < 6; ++i) {
        screen += row(piece(page.labels[i], colours, true), none,
                      piece(page.labels[i + 6], colours, true), w);
        Piece centre{look == Look::Boeing ? display(page.centre[i]) : "", {}};
        screen += row(piece(page.data[i], colours, false), centre,
                      piece(page.data[i + 6], colours, false), w);
    }
    screen += row(Piece{display(page.scratchpad), {}}, none, none, w);
    screen += border;
    return screen;
}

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
