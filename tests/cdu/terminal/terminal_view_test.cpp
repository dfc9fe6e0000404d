// The terminal face's screen: a page message drawn as text in a frame of 24 columns.
#include "cdu/terminal/terminal_view.h"
#include "tests/cdu/page_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cdutest::repeat;

TEST(CduTerminalScreen, ShowsRowsSidesAndMarks) {
    cdu::PageView page;
    std::string message = "PAGE:INIT:ABC::D:#00FF00!<LEFT" + repeat(":#00FF00!", 5) +
                          ":#00FF00!RIGHT>" + repeat(":#00FF00!", 5) + ":#FFFFFF!HDG@" +
                          repeat(":#FFFFFF!", 11);
    ASSERT_TRUE(cdu::parsePage(message, cdu::Look::Airbus, page));
    std::string screen = cdu::renderScreen(page, cdu::Look::Airbus, false);
    EXPECT_NE(screen.find("|<LEFT             RIGHT>|\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("|HDG\xC2\xB0"), std::string::npos) << screen;  // '@' is the degree
    EXPECT_NE(screen.find("|ABC                     |\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("|          INIT         \xE2\x86\x93|\n"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("\x1b["), std::string::npos);

    std::string coloured = cdu::renderScreen(page, cdu::Look::Airbus, true);
    EXPECT_NE(coloured.find("|\x1b[38;2;0;255;0m<LEFT\x1b[0m   "), std::string::npos) << coloured;
    EXPECT_NE(coloured.find("|\x1b[38;2;255;255;255m\x1b[2mHDG"), std::string::npos) << coloured;
}

// Every screen line of the frame is 24 columns (UTF-8 characters), the Boeing dashed label
// rows included; a row whose sides overlap runs on past the frame with all its characters.
TEST(CduTerminalScreen, IsTwentyFourColumnsAndOverlappingRowsStayWhole) {
    auto columns = [](const std::string& line) {
        std::size_t n = 0;
        for (char c : line) {
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }
        return n;
    };
    const std::string dashes(30, '-');
    std::string fields[30];
    fields[5] = "<INDEX";
    fields[6] = "W122@24'10.47";
    fields[0] = "N47@22'11.73";
    fields[17] = dashes;
    fields[23] = dashes;
    std::string message = "PAGE:POS INIT:1/1:";
    for (const std::string& f : fields) {
        message += ":" + f;
    }
    cdu::PageView page;
    ASSERT_TRUE(cdu::parsePage(message, cdu::Look::Boeing, page));
    const std::string screen = cdu::renderScreen(page, cdu::Look::Boeing, false);
    std::size_t start = 0;
    int lines = 0;
    for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = screen.substr(start, end - start);
        ++lines;
        if (line.find("N47") != std::string::npos) {
            EXPECT_EQ(line,
                      "|N47\xC2\xB0"
                      "22'11.73 W122\xC2\xB0"
                      "24'10.47|");
        } else {
            EXPECT_EQ(columns(line), 26u) << line;
        }
    }
    EXPECT_EQ(lines, 16);
    EXPECT_NE(screen.find("|------------------------|\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("|<INDEX                  |\n"), std::string::npos) << screen;
}

// A mismatch stands in the frame in place of a page: whole words on lines of 24 columns in the
// middle rows, a word too long for a line cut into pieces.
TEST(CduTerminalScreen, ShowsATextInTheFrameWrappedAtWords) {
    const std::string screen = cdu::renderText(
        "The aircraft has the Airbus gauge; tavisk-cdu was started for Boeing "
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const std::string expected =
        "+------------------------+\n"
        "|                        |\n"
        "|                        |\n"
        "|                        |\n"
        "|                        |\n"
        "|The aircraft has the    |\n"
        "|Airbus gauge; tavisk-cdu|\n"
        "|was started for Boeing  |\n"
        "|ABCDEFGHIJKLMNOPQRSTUVWX|\n"
        "|YZ                      |\n"
        "|                        |\n"
        "|                        |\n"
        "|                        |\n"
        "|                        |\n"
        "|                        |\n"
        "+------------------------+\n";
    EXPECT_EQ(screen, expected);
}

// A terminal redraws the whole screen at every page: the pairing lines are drawn with each,
// under the key list, so they stay in sight; a long list is cut with what is left said.
TEST(CduTerminalView, KeepsThePairingLinesUnderEveryScreen) {
    cdu::TerminalView view(cdu::Look::Airbus, false, false, true, "http://127.0.0.1:3002/");
    std::vector<std::string> lines = {
        "tavisk-cdu: pairing page http://127.0.0.1:3002/pair : open it in this computer's "
        "browser and scan a code with the tablet; each tablet pairs once"};
    for (int n = 2; n <= 9; ++n) {
        lines.push_back("tavisk-cdu: pairing address (pairs one browser) http://192.0.2." +
                        std::to_string(n) + ":3002/?pair=0123456789abcdef");
    }
    testing::internal::CaptureStdout();
    view.pairing(lines);
    const std::string page = "PAGE:MENU:::" + repeat(":#00FF00!", 12) + repeat(":#FFFFFF!", 12);
    view.show(page);
    view.show(page);
    const std::string out = testing::internal::GetCapturedStdout();
    // The last redraw: from the last clear of the terminal on.
    const std::string last = out.substr(out.rfind("\x1b[H\x1b[2J"));
    const std::string footer =
        "web CDU: http://127.0.0.1:3002/\n"
        "pairing page http://127.0.0.1:3002/pair : open it in this computer's browser and scan a "
        "code with the tablet; each tablet pairs once\n"
        "pairing address (pairs one browser) http://192.0.2.2:3002/?pair=0123456789abcdef\n"
        "pairing address (pairs one browser) http://192.0.2.3:3002/?pair=0123456789abcdef\n"
        "pairing address (pairs one browser) http://192.0.2.4:3002/?pair=0123456789abcdef\n"
        "pairing address (pairs one browser) http://192.0.2.5:3002/?pair=0123456789abcdef\n"
        "pairing address (pairs one browser) http://192.0.2.6:3002/?pair=0123456789abcdef\n"
        "(3 more: see the pairing page)\n";
    EXPECT_NE(last.find("|          MENU          |\n"), std::string::npos) << last;
    ASSERT_GE(last.size(), footer.size()) << last;
    EXPECT_EQ(last.substr(last.size() - footer.size()), footer) << last;
    EXPECT_LT(last.find("keys: A-Z"), last.find("web CDU:")) << last;
}

}  // namespace
