#include "cdu/screen_grid.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace cdu {

namespace {

constexpr const char* kWhite = "#FFFFFF";
// The Boeing page message carries no colours: its lines keep the colours the FMC clears them to.
constexpr const char* kBoeingLine = "#6EFF6E";
constexpr const char* kBoeingCentre = "#00FF00";

enum class Align { Left, Centre, Right };

using Row = GridCell[kMaxRowColumns];

// The cells a text claims, from its first to its last non-blank character (all of them in
// inverse video); first > last for a blank text.
struct Extent {
    int first;
    int last;
};

Extent extent(std::string_view text, bool inverse) {
    int first = 0;
    int last = static_cast<int>(text.size()) - 1;
    if (!inverse) {
        while (first <= last && text[first] == ' ') {
            ++first;
        }
        while (last >= first && text[last] == ' ') {
            --last;
        }
    }
    return {first, last};
}

// What of a text the screen can show: the unit cuts it at the edge it starts from.
std::string_view fitted(std::string_view text, Align align) {
    if (text.size() <= static_cast<std::size_t>(kGridColumns)) {
        return text;
    }
    return align == Align::Right ? text.substr(text.size() - kGridColumns)
                                 : text.substr(0, kGridColumns);
}

// Claims the free cells of a row of `width` cells for a text; cells already claimed keep their
// character, and the text's own blanks are not filled by another text.
void paint(Row& row, int width, std::string_view text, Align align, const std::string& colour,
           bool inverse = false) {
    const int length = static_cast<int>(text.size());
    int start = 0;
    if (align == Align::Right) {
        start = width - length;
    } else if (align == Align::Centre && length < width) {
        start = (width - length) / 2;
    }
    const Extent e = extent(text, inverse);
    for (int i = e.first; i <= e.last; ++i) {
        int column = start + i;
        if (column >= 0 && column < width && row[column].glyph.empty()) {
            row[column] = GridCell{glyph(text[i]), colour, inverse};
        }
    }
}

// The cells a row needs to show its left and right texts whole: kGridColumns unless they
// overlap there with different characters (two dashed halves of one rule line agree) or
// touch (a latitude run into its longitude), then the left text, a blank and the right text,
// if that fits kMaxRowColumns.
int rowColumns(std::string_view left, bool leftInverse, std::string_view right) {
    const Extent l = extent(left, leftInverse);
    const Extent r = extent(right, false);
    if (l.first > l.last || r.first > r.last) {
        return kGridColumns;
    }
    const int rightStart = kGridColumns - static_cast<int>(right.size());
    // Halves that join in dashes draw one rule line.
    bool differ =
        l.last + 1 == rightStart + r.first && !(left[l.last] == '-' && right[r.first] == '-');
    for (int column = std::max(l.first, rightStart + r.first);
         column <= std::min(l.last, rightStart + r.last); ++column) {
        differ = differ || left[column] != right[column - rightStart];
    }
    if (!differ) {
        return kGridColumns;
    }
    const int needed = l.last + 2 + static_cast<int>(right.size()) - r.first;
    return needed <= kMaxRowColumns ? needed : kGridColumns;
}

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
}

bool sameStyle(const GridCell& a, const GridCell& b) {
    return a.colour == b.colour && a.inverse == b.inverse;
}

}  // namespace

ScreenGrid::ScreenGrid() {
    for (int& n : columns) {
        n = kGridColumns;
    }
}

ScreenGrid layoutScreen(const PageView& page, Look look) {
    ScreenGrid grid;
    const bool airbus = look == Look::Airbus;
    auto colourOf = [airbus](const Cell& cell) {
        return airbus ? cell.colour : std::string(kBoeingLine);
    };

    Row& title = grid.cells[0];
    if (airbus) {
        if (page.up) {
            title[kGridColumns - 2] = GridCell{"\xE2\x86\x91", kWhite, false};  // up arrow
        }
        if (page.down) {
            title[kGridColumns - 1] = GridCell{"\xE2\x86\x93", kWhite, false};  // down arrow
        }
    } else {
        paint(title, kGridColumns, page.pageNumber, Align::Right, kWhite);
    }
    paint(title, kGridColumns, page.title, Align::Centre, kWhite);

    // A pair of texts on one row: where they still meet, the right text (held at its end)
    // keeps its cells and the left one is cut short.
    auto pair = [&grid](int r, const Cell& leftCell, const std::string& leftColour,
                        const Cell& rightCell, const std::string& rightColour) {
        const std::string_view left = fitted(leftCell.text, Align::Left);
        const std::string_view right = fitted(rightCell.text, Align::Right);
        const int width = rowColumns(left, leftCell.highlight, right);
        grid.columns[r] = width;
        paint(grid.cells[r], width, right, Align::Right, rightColour);
        paint(grid.cells[r], width, left, Align::Left, leftColour, leftCell.highlight);
    };
    for (int i = 0; i < 6; ++i) {
        const int label = 1 + 2 * i;
        grid.small[label] = true;
        pair(label, page.labels[i], colourOf(page.labels[i]), page.labels[i + 6],
             colourOf(page.labels[i + 6]));
        const int data = label + 1;
        pair(data, page.data[i], colourOf(page.data[i]), page.data[i + 6],
             colourOf(page.data[i + 6]));
        if (!airbus) {
            paint(grid.cells[data], grid.columns[data], page.centre[i], Align::Centre,
                  kBoeingCentre);
        }
    }
    paint(grid.cells[kGridRows - 1], kGridColumns, page.scratchpad, Align::Left, kWhite);
    return grid;
}

std::string gridJson(const ScreenGrid& grid) {
    std::string out = "{\"rows\":[";
    for (int r = 0; r < kGridRows; ++r) {
        out += r > 0 ? ",{\"small\":" : "{\"small\":";
        out += grid.small[r] ? "true" : "false";
        out += ",\"runs\":[";
        const Row& row = grid.cells[r];
        const int width = std::clamp(grid.columns[r], 1, kMaxRowColumns);
        bool first = true;
        for (int c = 0; c < width;) {
            if (row[c].glyph.empty()) {
                ++c;
                continue;
            }
            int end = c + 1;
            std::string text = row[c].glyph;
            while (end < width && !row[end].glyph.empty() && sameStyle(row[c], row[end])) {
                text += row[end++].glyph;
            }
            out += first ? "{\"x\":" : ",{\"x\":";
            first = false;
            out += std::to_string(c);
            out += ",\"text\":";
            appendJsonString(out, text);
            out += ",\"colour\":";
            appendJsonString(out, row[c].colour);
            out += row[c].inverse ? ",\"inverse\":true}" : ",\"inverse\":false}";
            c = end;
        }
        out += ']';
        if (width != kGridColumns) {
            out += ",\"columns\":";
            out += std::to_string(width);
        }
        out += '}';
    }
    out += "]}";
    return out;
}

}  // namespace cdu
