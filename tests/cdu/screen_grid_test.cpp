// The web CDU's screen: where each text of a page lands on the 24 x 14 grid, in which colour,
// and the grid as the browser receives it.
#include <gtest/gtest.h>

#include <string>

#include "cdu/screen_grid.h"

namespace {

using cdu::kGridColumns;
using cdu::Look;
using cdu::ScreenGrid;

// A row as text, a blank for each cell no text reached.
std::string rowText(const ScreenGrid& grid, int row) {
    std::string out;
    for (int c = 0; c < grid.columns[row]; ++c) {
        out += grid.cells[row][c].glyph.empty() ? " " : grid.cells[row][c].glyph;
    }
    return out;
}

cdu::Cell line(const std::string& text, const std::string& colour = "#00FF00") {
    return cdu::Cell{colour, text, false};
}

TEST(CduScreenGrid, PlacesTheAirbusRowsAtTheirSidesInTheirColours) {
    cdu::PageView page;
    page.title = "MENU";
    page.scratchpad = "ABC";
    page.labels[0] = line(" FROM", "#FFFFFF");
    page.data[0] = line("<FMC");
    page.data[6] = line("RIGHT>", "#00FFFF");
    page.data[5] = line("<RETURN", "#FFFFFF");
    page.labels[11] = line("VERSION", "#FF9614");
    ScreenGrid grid = cdu::layoutScreen(page, Look::Airbus);

    EXPECT_EQ(rowText(grid, 0), "          MENU          ");
    EXPECT_EQ(rowText(grid, 1), " FROM                   ");
    EXPECT_TRUE(grid.cells[1][0].glyph.empty());  // a leading blank takes no cell
    EXPECT_EQ(rowText(grid, 2), "<FMC              RIGHT>");
    EXPECT_EQ(rowText(grid, 11), "                 VERSION");
    EXPECT_EQ(rowText(grid, 12), "<RETURN                 ");
    EXPECT_EQ(rowText(grid, 13), "ABC                     ");
    EXPECT_EQ(grid.cells[2][0].colour, "#00FF00");
    EXPECT_EQ(grid.cells[2][23].colour, "#00FFFF");
    EXPECT_EQ(grid.cells[11][23].colour, "#FF9614");
    EXPECT_EQ(grid.cells[0][10].colour, "#FFFFFF");
    EXPECT_EQ(grid.cells[13][0].colour, "#FFFFFF");
    for (int r = 0; r < cdu::kGridRows; ++r) {
        EXPECT_EQ(grid.small[r], r % 2 == 1 && r < 13) << "row " << r;
    }
}

TEST(CduScreenGrid, ShowsTheScrollMarksOrThePageNumberBesideTheTitle) {
    cdu::PageView airbus;
    airbus.title = std::string(kGridColumns, 'T');  // a title never hides the marks
    airbus.up = true;
    airbus.down = true;
    ScreenGrid grid = cdu::layoutScreen(airbus, Look::Airbus);
    EXPECT_EQ(rowText(grid, 0), std::string(22, 'T') + "\xE2\x86\x91\xE2\x86\x93");
    airbus.title = "F-PLN";
    airbus.up = false;
    grid = cdu::layoutScreen(airbus, Look::Airbus);
    EXPECT_EQ(rowText(grid, 0), "         F-PLN         \xE2\x86\x93");

    cdu::PageView boeing;
    boeing.title = "ACT RTE 1";
    boeing.pageNumber = "2/3";
    grid = cdu::layoutScreen(boeing, Look::Boeing);
    EXPECT_EQ(rowText(grid, 0), "       ACT RTE 1     2/3");
    EXPECT_EQ(grid.cells[0][23].colour, "#FFFFFF");
}

TEST(CduScreenGrid, GivesBoeingLinesTheirColoursCentreTextAndHighlight) {
    cdu::PageView page;
    page.title = "LEGS";
    page.pageNumber = "1/1";
    page.data[0] = cdu::Cell{"", "KSEA", true};
    page.centre[0] = "RWY";
    page.data[6] = line("250/", "");
    page.labels[0] = line(" 3 NM", "");
    ScreenGrid grid = cdu::layoutScreen(page, Look::Boeing);
    EXPECT_EQ(rowText(grid, 2), "KSEA      RWY       250/");
    EXPECT_TRUE(grid.cells[2][0].inverse);
    EXPECT_TRUE(grid.cells[2][3].inverse);
    EXPECT_FALSE(grid.cells[2][4].inverse);
    EXPECT_FALSE(grid.cells[2][23].inverse);
    EXPECT_EQ(grid.cells[2][0].colour, "#6EFF6E");
    EXPECT_EQ(grid.cells[2][10].colour, "#00FF00");
    EXPECT_EQ(grid.cells[1][1].colour, "#6EFF6E");
}

TEST(CduScreenGrid, KeepsEveryCharacterOfSidesThatOverlap) {
    struct Case {
        const char* left;
        const char* centre;
        const char* right;
        const char* row;
    };
    const Case cases[] = {
        // A position: both halves whole, one blank between, in 26 narrower cells.
        {"N47@22'11.73", "", "W122@24'10.47",
         "N47\xC2\xB0"
         "22'11.73 W122\xC2\xB0"
         "24'10.47"},
        {"LEFTLEFTLEFTLEFTLEFT", "", "RIGHTRIGHT", "LEFTLEFTLEFTLEFTLEFT RIGHTRIGHT"},
        // Sides that would touch get their blank too.
        {"N47@26'7.44", "", "W122@18'34.92",
         "N47\xC2\xB0"
         "26'7.44 W122\xC2\xB0"
         "18'34.92"},
        // Sides with a blank between, or that overlap with the same characters (a dashed
        // rule drawn by both halves), keep the 24 cells.
        {"LEFTLEFTLEFTL", "", "RIGHTRIGHT", "LEFTLEFTLEFTL RIGHTRIGHT"},
        {"------------------------------", "", "------------------------------",
         "------------------------"},
        {"-------------------", "", "-----------", "------------------------"},
        {"------------", "", "------------", "------------------------"},
        // A text wider than the screen is cut at the edge it starts from.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "", "", "ABCDEFGHIJKLMNOPQRSTUVWX"},
        {"", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "CDEFGHIJKLMNOPQRSTUVWXYZ"},
        // Beyond the widest condensed row the right text keeps its cells.
        {"ABCDEFGHIJKLMNOPQRSTUVWX", "", "abcdefghijkl", "ABCDEFGHIJKLabcdefghijkl"},
        // Blanks at a text's ends are not its own; blanks inside it are.
        {"XXXXXXXXXXXXXXXXXXXXXXX", "", "CD    EF", "XXXXXXXXXXXXXXXXXXXXXXX CD    EF"},
        {"AB  ", "", "  CD", "AB                    CD"},
        // The centre text takes what the sides leave, in the row's own width.
        {"<LEFT", "CENTRE TEXT", "RIGHT SIDE>", "<LEFT CENTRE RIGHT SIDE>"},
        {"<LEFT SIDE TEXT", "MID", "RIGHT SIDE>", "<LEFT SIDE TEXT RIGHT SIDE>"},
    };
    for (const Case& c : cases) {
        cdu::PageView page;
        page.data[0] = line(c.left);
        page.centre[0] = c.centre;
        page.data[6] = line(c.right);
        ScreenGrid grid = cdu::layoutScreen(page, Look::Boeing);
        EXPECT_EQ(rowText(grid, 2), c.row) << c.left << " | " << c.centre << " | " << c.right;
    }

    // Label rows follow the same rule; the highlighted first line counts all its cells.
    cdu::PageView page;
    page.labels[0] = line("LATITUDE  LONGITUDE ETC");
    page.labels[6] = line("RIGHT");
    page.data[0] = cdu::Cell{"", "HIGHLIGHTED TEXT    ", true};
    page.data[6] = line("RIGHT>");
    ScreenGrid grid = cdu::layoutScreen(page, Look::Boeing);
    EXPECT_EQ(rowText(grid, 1), "LATITUDE  LONGITUDE ETC RIGHT");
    EXPECT_EQ(rowText(grid, 2), "HIGHLIGHTED TEXT     RIGHT>");
    EXPECT_TRUE(grid.cells[2][19].inverse);
    EXPECT_FALSE(grid.cells[2][20].inverse);
    EXPECT_EQ(grid.columns[0], kGridColumns);
    EXPECT_EQ(grid.columns[3], kGridColumns);
}

TEST(CduScreenGrid, ShowsDegreeSignsAndCodePageCharacters) {
    cdu::PageView page;
    page.data[0] = line("N47@26'");
    page.data[1] = line(
        "A\x01"
        "B\xB0"
        "C\xE9");
    ScreenGrid grid = cdu::layoutScreen(page, Look::Airbus);
    EXPECT_EQ(grid.cells[2][3].glyph, "\xC2\xB0");
    EXPECT_EQ(rowText(grid, 4).substr(0, 8),
              "A?B\xC2\xB0"
              "C\xC3\xA9");
}

TEST(CduScreenGrid, SendsTheGridAsRunsOfOneStyle) {
    ScreenGrid grid;
    grid.small[1] = true;
    const char* text = "A\"B\\";
    for (int i = 0; i < 4; ++i) {
        grid.cells[1][2 + i] = cdu::GridCell{std::string(1, text[i]), "#00FF00", false};
    }
    grid.cells[1][6] = cdu::GridCell{"C", "#FFFFFF", false};         // a new colour: a new run
    grid.cells[1][8] = cdu::GridCell{"\xC2\xB0", "#FFFFFF", false};  // after a gap: too
    grid.cells[13][0] = cdu::GridCell{" ", "#000000", true};
    const std::string none = "{\"small\":false,\"runs\":[]}";
    std::string expected =
        "{\"rows\":[" + none +
        ",{\"small\":true,\"runs\":[{\"x\":2,\"text\":\"A\\\"B\\\\\",\"colour\":\"#00FF00\","
        "\"inverse\":false},{\"x\":6,\"text\":\"C\",\"colour\":\"#FFFFFF\",\"inverse\":false},"
        "{\"x\":8,\"text\":\"\xC2\xB0\",\"colour\":\"#FFFFFF\",\"inverse\":false}]}";
    for (int r = 2; r < 13; ++r) {
        expected += "," + none;
    }
    expected +=
        ",{\"small\":false,\"runs\":[{\"x\":0,\"text\":\" \",\"colour\":\"#000000\","
        "\"inverse\":true}]}]}";
    EXPECT_EQ(cdu::gridJson(grid), expected);

    // A condensed row says how many cells it has; cells past a row's width are not sent.
    grid.columns[13] = 26;
    grid.cells[13][25] = cdu::GridCell{"Z", "#FFFFFF", false};
    grid.cells[12][30] = cdu::GridCell{"Q", "#FFFFFF", false};
    std::string json = cdu::gridJson(grid);
    EXPECT_NE(json.find("{\"x\":25,\"text\":\"Z\",\"colour\":\"#FFFFFF\",\"inverse\":false}],"
                        "\"columns\":26}]}"),
              std::string::npos)
        << json;
    EXPECT_EQ(json.find("\"Q\""), std::string::npos) << json;
}

}  // namespace
