#include "cdu/screen_grid.h"

#include <cstdio>
#include <string_view>

namespace cdu {

namespace {

constexpr const char* kWhite = "#FFFFFF";
// The Boeing page message carries no colours: its lines keep the colours the FMC clears them to.
constexpr const char* kBoeingLine = "#6EFF6E";
constexpr const char* kBoeingCentre = "#00FF00";

enum class Align { Left, Centre, Right };

// Claims the free cells of a row for a text; cells already claimed keep their character. A
// text takes the cells from its first to its last non-blank character (all of them in inverse
// video), so its own blanks are not filled by another text.
void paint(GridCell (&row)[kGridColumns], std::string_view text, Align align,
           const std::string& colour, bool inverse = false) {
    const int length = static_cast<int>(text.size());
    int start = 0;
    if (align == Align::Right) {
        start = kGridColumns - length;
    } else if (align == Align::Centre && length < kGridColumns) {
        start = (kGridColumns - length) / 2;
    }
    int first = 0;
    int last = length - 1;
    if (!inverse) {
        while (first < length && text[first] == ' ') {
            ++first;
        }
        while (last >= first && text[last] == ' ') {
            --last;
        }
    }
    for (int i = first; i <= last; ++i) {
        int column = start + i;
        if (column >= 0 && column < kGridColumns && row[column].glyph.empty()) {
            row[column] = GridCell{glyph(text[i]), colour, inverse};
        }
    }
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

ScreenGrid layoutScreen(const PageView& page, Look look) {
    ScreenGrid grid;
    const bool airbus = look == Look::Airbus;
    auto colourOf = [airbus](const Cell& cell) {
        return airbus ? cell.colour : std::string(kBoeingLine);
    };

    GridCell(&title)[kGridColumns] = grid.cells[0];
    if (airbus) {
        if (page.up) {
            title[kGridColumns - 2] = GridCell{"\xE2\x86\x91", kWhite, false};  // up arrow
        }
        if (page.down) {
            title[kGridColumns - 1] = GridCell{"\xE2\x86\x93", kWhite, false};  // down arrow
        }
    } else {
        paint(title, page.pageNumber, Align::Right, kWhite);
    }
    paint(title, page.title, Align::Centre, kWhite);

    for (int i = 0; i < 6; ++i) {
        // A text's beginning says more than its end: where the two sides meet, the right text
        // (held at its end) keeps its cells and the left one is cut short.
        GridCell(&label)[kGridColumns] = grid.cells[1 + 2 * i];
        grid.small[1 + 2 * i] = true;
        paint(label, page.labels[i + 6].text, Align::Right, colourOf(page.labels[i + 6]));
        paint(label, page.labels[i].text, Align::Left, colourOf(page.labels[i]));

        GridCell(&data)[kGridColumns] = grid.cells[2 + 2 * i];
        paint(data, page.data[i + 6].text, Align::Right, colourOf(page.data[i + 6]));
        paint(data, page.data[i].text, Align::Left, colourOf(page.data[i]), page.data[i].highlight);
        if (!airbus) {
            paint(data, page.centre[i], Align::Centre, kBoeingCentre);
        }
    }
    paint(grid.cells[kGridRows - 1], page.scratchpad, Align::Left, kWhite);
    return grid;
}

std::string gridJson(const ScreenGrid& grid) {
    std::string out = "{\"rows\":[";
    for (int r = 0; r < kGridRows; ++r) {
        out += r > 0 ? ",{\"small\":" : "{\"small\":";
        out += grid.small[r] ? "true" : "false";
        out += ",\"runs\":[";
        const GridCell(&row)[kGridColumns] = grid.cells[r];
        bool first = true;
        for (int c = 0; c < kGridColumns;) {
            if (row[c].glyph.empty()) {
                ++c;
                continue;
            }
            int end = c + 1;
            std::string text = row[c].glyph;
            while (end < kGridColumns && !row[end].glyph.empty() && sameStyle(row[c], row[end])) {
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
        out += "]}";
    }
    out += "]}";
    return out;
}

}  // namespace cdu
