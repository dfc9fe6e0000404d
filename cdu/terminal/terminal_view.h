// The terminal face of tavisk-cdu: the CDU screen drawn as text, and the screen, status line and
// key list of a terminal that shows it.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cdu/page_view.h"

namespace cdu {

// The CDU screen in a frame of 24 columns, laid out as the web CDU lays it out (title, six
// rows of label and data, scratchpad); a row whose two sides overlap runs on past the frame
// with every character. With colours, the line colours become ANSI colour sequences (labels
// dim, the title bold). '@' (the phone's degree sign) shows as a degree sign.
std::string renderScreen(const PageView& page, Look look, bool colours);

// A text in the frame of the screen, in place of a page: its words wrapped into lines of 24
// columns, a word longer than that cut into pieces.
std::string renderText(const std::string& text);

// What the program shows on its standard output: each page as a screen (or, with `dump`, each
// raw message on a line), and under a terminal's screen the key list of the look served, the
// web address and a status line. Called from the receiving, the reading and the main thread.
class TerminalView {
  public:
    // `look`: the look served from the start (forced), or none until a gauge shows its own.
    TerminalView(std::optional<Look> look, bool dump, bool colours, bool terminal,
                 std::string webUrl);

    // Before any gauge: a terminal says that it waits for the simulator.
    void start();
    void show(const std::string& message);
    // A word for the user about the keys typed: the status line under the screen in a
    // terminal, standard error otherwise. An empty text clears the status line.
    void note(const std::string& text);
    // The gauge came or went: under a terminal's screen, so a stale page is not taken for a
    // live one (standard error already says it otherwise).
    void link(bool up);
    // The look served changed, or the gauge has the other look than the forced one: the key
    // list follows the look, and a mismatch stands in place of the screen until it ends.
    void looks(std::optional<Look> keys, const std::string& mismatch);
    // Where the web CDU is, and the lines that say how a tablet pairs: under a terminal's
    // screen at every redraw, so they never scroll away (at most kPairingLines of them).
    void web(const std::string& url);
    void pairing(const std::vector<std::string>& lines);
    static constexpr std::size_t kPairingLines = 6;

  private:
    void draw();

    std::optional<Look> look;
    std::string mismatch;
    bool dump;
    bool colours;
    bool clear;
    std::string webUrl;
    std::vector<std::string> pairingLines;
    std::mutex m;
    std::string screen;  // the last page drawn
    std::string status;
};

}  // namespace cdu
