// The terminal face of tavisk-cdu: the CDU screen drawn as text, and the screen, status line and
// key list of a terminal that shows it.
#pragma once

#include <mutex>
#include <string>

#include "cdu/page_view.h"

namespace cdu {

// The CDU screen in a frame of 24 columns, laid out as the web CDU lays it out (title, six
// rows of label and data, scratchpad); a row whose two sides overlap runs on past the frame
// with every character. With colours, the line colours become ANSI colour sequences (labels
// dim, the title bold). '@' (the phone's degree sign) shows as a degree sign.
std::string renderScreen(const PageView& page, Look look, bool colours);

// What the program shows on its standard output: each page as a screen (or, with `dump`, each
// raw message on a line), and under a terminal's screen the key list, the web address and a
// status line. Called from the receiving and the reading thread.
class TerminalView {
  public:
    TerminalView(Look look, bool dump, bool colours, bool terminal, std::string webUrl);

    void show(const std::string& message);
    // A word for the user about the keys typed: the status line under the screen in a
    // terminal, standard error otherwise. An empty text clears the status line.
    void note(const std::string& text);
    // The gauge came or went: under a terminal's screen, so a stale page is not taken for a
    // live one (standard error already says it otherwise).
    void link(bool up);

  private:
    void draw();

    Look look;
    bool dump;
    bool colours;
    bool clear;
    std::string webUrl;
    std::mutex m;
    std::string screen;  // the last page drawn
    std::string status;
};

}  // namespace cdu
