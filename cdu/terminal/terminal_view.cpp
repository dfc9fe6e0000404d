/*
 * Draws a page or a message as framed text and keeps a terminal showing the latest one, with the
 * key list, web address, pairing lines and status beneath. The methods that change this state do
 * so under the mutex m, and most then call draw, which writes everything again from the stored
 * fields. draw takes no lock itself and relies on its caller holding m. With `dump`, messages go
 * out raw and no screen is drawn.
 */
#include "cdu/terminal/terminal_view.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cdu/screen_grid.h"

namespace cdu {

namespace {

std::string ansiColour(const std::string& colour) {
    // A colour of another length, such as an empty one, gives no sequence, and the text keeps the
    // terminal's own colour.
    if (colour.size() != 7) {
        return {};
    }
    unsigned r = 0, g = 0, b = 0;
    if (std::sscanf(colour.c_str(), "#%2x%2x%2x", &r, &g, &b) != 3) {
        return {};
    }
    // The longest sequence, with 255 three times, takes 19 characters and the NUL, so it fits.
    char sequence[32];
    std::snprintf(sequence, sizeof sequence, "\x1b[38;2;%u;%u;%um", r, g, b);
    return sequence;
}

// The sequences add up: 1 is bold, 2 dim and 7 inverse video, each on top of the colour.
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
            // A sequence is written only where the style changes. The reset comes first because
            // bold, dim or inverse would otherwise carry over into the next style.
            if (wanted != style) {
                screen += style.empty() ? wanted : "\x1b[0m" + wanted;
                style = wanted;
            }
            screen += cell.glyph.empty() ? " " : cell.glyph;
        }
        // Ends the row's last style before the frame, which would otherwise take it on.
        if (!style.empty()) {
            screen += "\x1b[0m";
        }
        screen += "|\n";
    }
    return screen + border;
}

std::string renderText(const std::string& text) {
    const std::string border = std::string(1, '+').append(kGridColumns, '-').append("+\n");
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        std::string word = text.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        // A word of exactly 24 characters stays whole; one of 50 gives two full lines, and its
        // last 2 characters go on as an ordinary word.
        while (word.size() > static_cast<std::size_t>(kGridColumns)) {
            // The line begun so far goes out first, to keep the words in order.
            if (!line.empty()) {
                lines.push_back(line);
                line.clear();
            }
            lines.push_back(word.substr(0, kGridColumns));
            word.erase(0, kGridColumns);
        }
        // Two blanks in a row give an empty word, which must not add a blank to the line.
        if (word.empty()) {
            continue;
        }
        if (!line.empty() &&
            line.size() + 1 + word.size() > static_cast<std::size_t>(kGridColumns)) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    std::string screen = border;
    for (int r = 0; r < kGridRows; ++r) {
        // The text in the middle rows, as a screen shows a message.
        const int first = (kGridRows - static_cast<int>(lines.size())) / 2;
        std::string shown;
        // Three lines start at row (14 - 3) / 2 = 5 and fill rows 5 to 7. With 16 lines `first` is
        // -1, and one line is lost at each end.
        if (r >= first && r - first < static_cast<int>(lines.size())) {
            shown = lines[static_cast<std::size_t>(r - first)];
        }
        screen += '|';
        for (char c : shown) {
            screen += glyph(c);
        }
        // The padding counts the bytes of `shown`, not of its UTF-8 form, as each byte shows as
        // one column. The wrapping above keeps `shown` within 24, so the subtraction cannot wrap
        // round.
        screen.append(static_cast<std::size_t>(kGridColumns) - shown.size(), ' ');
        screen += "|\n";
    }
    return screen + border;
}

// Colours and screen clearing both need a terminal; elsewhere the output stays free of escape
// sequences.
TerminalView::TerminalView(std::optional<Look> look, bool dump, bool colours, bool terminal,
                           std::string webUrl)
    : look(look),
      dump(dump),
      colours(colours && terminal),
      clear(terminal),
      webUrl(std::move(webUrl)) {}

void TerminalView::show(const std::string& message) {
    std::lock_guard<std::mutex> lock(m);
    if (dump) {
        std::string line = message;
        // Line breaks become blanks so that each message stays on one line of the dump.
        for (char& c : line) {
            if (c == '\n' || c == '\r') {
                c = ' ';
            }
        }
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    } else {
        PageView page;
        // Pages are drawn only with a look known and no mismatch standing. The drawn text is kept
        // in `screen`, so that a new status or pairing line can redraw it without the page.
        if (look && mismatch.empty() && parsePage(message, *look, page)) {
            screen = renderScreen(page, *look, colours);
            draw();
        } else if (!mismatch.empty()) {
            // The mismatch stays on the screen; its pages are no pages of this look.
        } else {
            std::fprintf(stdout, "(not a page of this look) %s\n", message.c_str());
        }
    }
    std::fflush(stdout);
}

void TerminalView::note(const std::string& text) {
    std::lock_guard<std::mutex> lock(m);
    if (clear && !dump) {
        // The same note again causes no redraw, which would clear the terminal for nothing.
        if (text != status) {
            status = text;
            draw();
            std::fflush(stdout);
        }
    } else if (!text.empty()) {
        std::fprintf(stderr, "tavisk-cdu: %s\n", text.c_str());
    }
}

// note locks m itself, so m must not be held here: a std::mutex cannot be locked twice by one
// thread. Reading `clear` and `dump` without it works because they never change after
// construction.
void TerminalView::start() {
    if (clear && !dump) {
        note("WAITING FOR THE SIMULATOR: no gauge has connected yet");
    }
}

// Uses the same status line as the notes about keys, so either one replaces the other, and a
// returning link clears it.
void TerminalView::link(bool up) {
    if (clear && !dump) {
        note(up ? "" : "NO LINK TO THE SIMULATOR: waiting for the gauge");
    }
}

void TerminalView::looks(std::optional<Look> keys, const std::string& text) {
    std::lock_guard<std::mutex> lock(m);
    // Set before the early return, so the key list follows the look at the next redraw even when
    // the mismatch text is unchanged.
    look = keys;
    if (text == mismatch) {
        return;
    }
    mismatch = text;
    // When a mismatch ends the screen stays empty until show gets the next page.
    screen = mismatch.empty() ? std::string() : renderText(mismatch);
    if (clear && !dump) {
        draw();
        std::fflush(stdout);
    }
}

// Only stores the address; the next redraw shows it.
void TerminalView::web(const std::string& url) {
    std::lock_guard<std::mutex> lock(m);
    webUrl = url;
}

void TerminalView::pairing(const std::vector<std::string>& lines) {
    std::lock_guard<std::mutex> lock(m);
    pairingLines.clear();
    for (const std::string& line : lines) {
        // Of 8 lines the first six are kept, and a seventh says that 2 more are on the pairing
        // page.
        if (pairingLines.size() == kPairingLines) {
            std::string more = "(";
            more += std::to_string(lines.size() - kPairingLines);
            more += " more: see the pairing page)";
            pairingLines.push_back(std::move(more));
            break;
        }
        // The program's name that starts each console line says nothing under its screen.
        const std::string prefix = "tavisk-cdu: ";
        // rfind from position 0 matches only at the very start, so the prefix further along in a
        // line stays.
        pairingLines.push_back(line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : line);
    }
    if (clear && !dump) {
        draw();
        std::fflush(stdout);
    }
}

// The caller must hold m. Without a terminal only the screen itself is written, one after another.
void TerminalView::draw() {
    if (clear) {
        // Moves the cursor to the top left and erases the terminal, so the new screen replaces the
        // old one.
        std::fputs("\x1b[H\x1b[2J", stdout);
    }
    std::fwrite(screen.data(), 1, screen.size(), stdout);
    if (clear) {
        std::fputs(!look                   ? "keys: those of the gauge's look, once it connects\n"
                   : *look == Look::Airbus ? "keys: A-Z 0-9 space slash clear lsk1-6 rsk1-6 INIT "
                                             "DIR FPLN RADNAV DATA MENU AIRPORT UP DOWN req_page\n"
                                           : "keys: A-Z 0-9 space slash clear del lsk1-6 rsk1-6 "
                                             "initref legs rte deparr prog menu next prev "
                                             "req_page\n",
                   stdout);
        if (!webUrl.empty()) {
            std::fprintf(stdout, "web CDU: %s\n", webUrl.c_str());
        }
        for (const std::string& line : pairingLines) {
            std::fprintf(stdout, "%s\n", line.c_str());
        }
        if (!status.empty()) {
            std::fprintf(stdout, "%s\n", status.c_str());
        }
    }
}

}  // namespace cdu
