// The terminal face's screen: a page message drawn as text in a frame of 24 columns.
#include "cdu/terminal/terminal_view.h"
#include "tests/cdu/page_messages.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
