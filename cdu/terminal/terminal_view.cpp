#include "cdu/terminal/terminal_view.h"

#include <cstdio>
#include <string>
#include <utility>

#include "cdu/screen_grid.h"

namespace cdu {

namespace {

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

std::string cellStyle(const GridCell& cell, bool small, bool bold) {
    std::string style = ansiColour(cell.colour);
    if (bold) {
        style += "\x1b[1m";
    }
    if (small) {
        style += "\x1b[2m";
    }
    if (cell.inverse) {
        style += "\x1b[7m";
    }
    return style;
}

}  // namespace

std::string renderScreen(const PageView& page, Look look, bool colours) {
    // The same cells as the web CDU: 24 columns; a row whose sides overlap runs on past the
    // right edge instead of losing characters.
    const ScreenGrid grid = layoutScreen(page, look);
    const std::string border = std::string(1, '+').append(kGridColumns, '-').append("+\n");
    std::string screen = border;
    for (int r = 0; r < kGridRows; ++r) {
        screen += '|';
        std::string style;
        for (int c = 0; c < grid.columns[r]; ++c) {
            const GridCell& cell = grid.cells[r][c];
            const std::string wanted =
                colours && !cell.glyph.empty() ? cellStyle(cell, grid.small[r], r == 0) : "";
            if (wanted != style) {
                screen += style.empty() ? wanted : "\x1b[0m" + wanted;
                style = wanted;
            }
            screen += cell.glyph.empty() ? " " : cell.glyph;
        }
        if (!style.empty()) {
            screen += "\x1b[0m";
        }
        screen += "|\n";
    }
    return screen + border;
}

TerminalView::TerminalView(Look look, bool dump, bool colours, bool terminal, std::string webUrl)
    : look(look),
      dump(dump),
      colours(colours && terminal),
      clear(terminal),
      webUrl(std::move(webUrl)) {}

void TerminalView::show(const std::string& message) {
    std::lock_guard<std::mutex> lock(m);
    if (dump) {
        std::string line = message;
        for (char& c : line) {
            if (c == '\n' || c == '\r') {
                c = ' ';
            }
        }
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    } else {
        PageView page;
        if (parsePage(message, look, page)) {
            screen = renderScreen(page, look, colours);
            draw();
        } else {
            std::fprintf(stdout, "(not a page of this look) %s\n", message.c_str());
        }
    }
    std::fflush(stdout);
}

void TerminalView::note(const std::string& text) {
    std::lock_guard<std::mutex> lock(m);
    if (clear && !dump) {
        if (text != status) {
            status = text;
            draw();
            std::fflush(stdout);
        }
    } else if (!text.empty()) {
        std::fprintf(stderr, "tavisk-cdu: %s\n", text.c_str());
    }
}

void TerminalView::link(bool up) {
    if (clear && !dump) {
        note(up ? "" : "NO LINK TO THE SIMULATOR: waiting for the gauge");
    }
}

void TerminalView::draw() {
    if (clear) {
        std::fputs("\x1b[H\x1b[2J", stdout);
    }
    std::fwrite(screen.data(), 1, screen.size(), stdout);
    if (clear) {
        std::fputs(look == Look::Airbus
                       ? "keys: A-Z 0-9 space slash clear lsk1-6 rsk1-6 INIT DIR "
                         "FPLN RADNAV DATA MENU AIRPORT UP DOWN req_page\n"
                       : "keys: A-Z 0-9 space slash clear del lsk1-6 rsk1-6 initref "
                         "legs rte deparr prog menu next prev req_page\n",
                   stdout);
        if (!webUrl.empty()) {
            std::fprintf(stdout, "web CDU: %s\n", webUrl.c_str());
        }
        if (!status.empty()) {
            std::fprintf(stdout, "%s\n", status.c_str());
        }
    }
}

}  // namespace cdu
