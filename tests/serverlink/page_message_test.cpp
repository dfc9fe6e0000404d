// The page messages of both looks: field order, colour text, scroll marks and page numbers, the
// scratchpad row, the degree sign, and that the longest message fits whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "airbus/airbus_fmc.h"
#include "boeing/boeing_fmc.h"
#include "serverlink/page_message.h"
#include "serverlink/socket_manager.h"
#include "tests/serverlink/link_support.h"
#include "textutil/bounded.h"

namespace {

using serverlink::kPageBufferSize;

// Builds the message in a buffer of the size the link uses. Comparing the returned length with
// strlen shows that the text is terminated and has no NUL inside it.
std::string airbusPage(airbus::AirbusFMC& f) {
    char buffer[kPageBufferSize];
    std::size_t n = serverlink::buildAirbusPage(f, buffer, sizeof buffer);
    EXPECT_EQ(n, std::strlen(buffer));
    return buffer;
}

std::string boeingPage(boeing::BoeingFMC& f) {
    char buffer[kPageBufferSize];
    std::size_t n = serverlink::buildBoeingPage(f, buffer, sizeof buffer);
    EXPECT_EQ(n, std::strlen(buffer));
    return buffer;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

TEST(AirbusPageMessage, EmptyScreenGivesGreenDataAndWhiteLabelCells) {
    airbus::AirbusFMC f;
    ASSERT_TRUE(f.valid());
    textutil::copyText(f.title, "MENU");
    f.typeCharacter('K');
    f.typeCharacter('S');
    // The empty fields after "KS" are the two scroll marks. Twelve data cells and then twelve
    // label cells follow, each with its colour even when it has no text.
    EXPECT_EQ(airbusPage(f), "PAGE:MENU:KS::" + repeat(":#00FF00!", 12) + repeat(":#FFFFFF!", 12));
}

TEST(AirbusPageMessage, ColourIsRedFirstAndDegreeSignBecomesAt) {
    airbus::AirbusFMC f;
    textutil::copyText(f.title, "HDG\xB0");
    // The lowest byte of the stored colour is red, then come green and blue: 0x001496FF is written
    // as FF9614, and 0x00563412 below as 123456.
    f.dataLines[0].colour = airbus::kAmber;  // 0x001496FF
    textutil::copyText(f.dataLines[0].text, "270\xB0/10");
    f.labelLines[11].colour = 0x00563412;
    textutil::copyText(f.labelLines[11].text, "<RETURN");
    std::string expected = "PAGE:HDG@:::" + std::string(":#FF9614!270@/10") +
                           repeat(":#00FF00!", 11) + repeat(":#FFFFFF!", 11) + ":#123456!<RETURN";
    EXPECT_EQ(airbusPage(f), expected);
}

TEST(AirbusPageMessage, ScrollMarksFollowTheListAsDrawn) {
    airbus::AirbusFMC f;
    f.currentPage = airbus::kRunwaysPage;
    f.workingAirport.runwayCount = 10;
    struct Case {
        int32_t top;
        // With ten runways, top 0 leaves more only further down the list (U), top 2 leaves more
        // both ways, and top 5 is the end, so only D remains.
        const char* header;
    } cases[] = {{0, "PAGE: RUNWAYS::U::"}, {2, "PAGE: RUNWAYS::U:D:"}, {5, "PAGE: RUNWAYS:::D:"}};
    for (const Case& c : cases) {
        f.listTop = c.top;
        // The marks come from the last drawing, so the page must be drawn again after the top row
        // changes.
        f.renderPage();
        EXPECT_EQ(airbusPage(f).substr(0, std::strlen(c.header)), c.header) << c.top;
    }
}

TEST(PageMessage, ScratchpadRowIsMessageThenDeleteThenScratchpad) {
    // Each row leaves "ABC" in the scratchpad, so the table shows the priority: a message hides
    // DELETE, and DELETE hides the scratchpad.
    struct Case {
        const char* message;
        bool deleteMode;
        const char* row;
    } cases[] = {{"", false, "ABC"},
                 {"", true, "DELETE"},
                 {"NOT IN DATABASE", false, "NOT IN DATABASE"},
                 {"INVALID ENTRY", true, "INVALID ENTRY"}};
    for (const Case& c : cases) {
        airbus::AirbusFMC a;
        boeing::BoeingFMC b;
        for (fmc::FMC* f : {static_cast<fmc::FMC*>(&a), static_cast<fmc::FMC*>(&b)}) {
            textutil::copyText(f->scratchpad, "ABC");
            f->setMessage(c.message);
            f->deleteMode = c.deleteMode;
        }
        // "PAGE::" is 6 characters. One more is taken after the row so that its closing colon is
        // compared too; a longer row that merely starts the same would fail.
        EXPECT_EQ(airbusPage(a).substr(0, 6 + std::strlen(c.row) + 1),
                  std::string("PAGE::") + c.row + ":")
            << c.row;
        // The prefix is 10 characters here, because a fresh Boeing FMC has "1/1" between the empty
        // title and the row.
        EXPECT_EQ(boeingPage(b).substr(0, 10 + std::strlen(c.row) + 1),
                  std::string("PAGE::1/1:") + c.row + ":")
            << c.row;
    }
}

TEST(BoeingPageMessage, PageNumberCellsAndCentreLines) {
    boeing::BoeingFMC f;
    ASSERT_TRUE(f.valid());
    textutil::copyText(f.title, "RTE");
    // The index counts from 0 while the message counts from 1, so index 1 of 3 pages reads "2/3".
    f.drawnPageIndex = 1;
    f.drawnPageCount = 3;
    textutil::copyText(f.dataLines[0].text, "KSEA");
    textutil::copyText(f.dataLines[11].text, "ACTIVATE>");
    textutil::copyText(f.labelLines[0].text, " ORIGIN");
    textutil::copyText(f.centreLines[0].text, "RUNWAYS");
    textutil::copyText(f.centreLines[5].text, "27\xB0");
    std::string expected = "PAGE:RTE:2/3::KSEA" + repeat(":", 10) + ":ACTIVATE>" + ": ORIGIN" +
                           repeat(":", 11) + ":RUNWAYS" + repeat(":", 4) + ":27@";
    EXPECT_EQ(boeingPage(f), expected);
}

TEST(BoeingPageMessage, FirstDataLineIsMarkedWhenDrawnHighlighted) {
    boeing::BoeingFMC f;
    textutil::copyText(f.dataLines[0].text, "SEA");
    textutil::copyText(f.dataLines[1].text, "ELN");
    f.firstLineMarked = true;
    std::string page = boeingPage(f);
    // The mark sits inside the first data cell, after its colon, so the number of fields stays the
    // same with or without it.
    EXPECT_NE(page.find("1/1::!SEA:ELN:"), std::string::npos) << page;
    f.firstLineMarked = false;
    page = boeingPage(f);
    EXPECT_NE(page.find("1/1::SEA:ELN:"), std::string::npos) << page;
}

// The widest texts the FMC's fields hold (taken from the fields, so a wider field is tested
// as it is); the scratchpad row at the widest its row buffer takes.
constexpr std::size_t kFullTitle = sizeof(fmc::FMC::title) - 1;
constexpr std::size_t kFullLine = sizeof(fmc::ScreenLine::text) - 1;

template <typename Look>
class WidestScreen : public Look {
  public:
    WidestScreen() {
        wideTitle.assign(kFullTitle, 'T');
        wideRow.assign(serverlink::limits::kScratchRow, 'S');
        for (int i = 0; i < 12; ++i) {
            // Each row gets its own letter, so a swapped or missing row shows up in the
            // comparison. One byte less than the field is written, which leaves the terminator in
            // place.
            std::memset(this->dataLines[i].text, 'a' + i, kFullLine);
            std::memset(this->labelLines[i].text, 'A' + i, kFullLine);
        }
    }
    const char* getTitle() override { return wideTitle.c_str(); }
    const char* getMessage() override { return wideRow.c_str(); }
    std::string wideTitle;
    std::string wideRow;
};

TEST(PageMessage, WidestAirbusMessageFitsWhole) {
    WidestScreen<airbus::AirbusFMC> f;
    f.drawnMoreBelow = true;
    f.drawnMoreAbove = true;
    std::string page = airbusPage(f);
    std::string expected = "PAGE:" + f.wideTitle + ":" + f.wideRow + ":U:D";
    for (int i = 0; i < 12; ++i) {
        expected += ":#00FF00!" + std::string(kFullLine, 'a' + i);
    }
    for (int i = 0; i < 12; ++i) {
        expected += ":#FFFFFF!" + std::string(kFullLine, 'A' + i);
    }
    EXPECT_EQ(page, expected);
    // Equality ties the declared limit to what is really built: a wider field or an added
    // separator fails here until the limit is changed too. The strict comparison below it leaves
    // room for the NUL.
    EXPECT_EQ(page.size(), serverlink::limits::kAirbusMessage);
    EXPECT_LT(page.size(), kPageBufferSize);
}

TEST(PageMessage, WidestBoeingMessageFitsWhole) {
    WidestScreen<boeing::BoeingFMC> f;
    for (int i = 0; i < 6; ++i) {
        std::memset(f.centreLines[i].text, '0' + i, kFullLine);
    }
    // The highest 32-bit unsigned value, for a ten-digit page count. Index 0 keeps the page number
    // at one digit.
    f.drawnPageCount = 4294967295u;
    f.drawnPageIndex = 0;
    f.firstLineMarked = true;
    std::string expected = "PAGE:" + f.wideTitle + ":1/4294967295:" + f.wideRow + ":!";
    for (int i = 0; i < 12; ++i) {
        // The first line gets no colon because the header above already ends with the colon and
        // the "!" mark.
        expected += (i == 0 ? "" : ":") + std::string(kFullLine, 'a' + i);
    }
    for (int i = 0; i < 12; ++i) {
        expected += ":" + std::string(kFullLine, 'A' + i);
    }
    for (int i = 0; i < 6; ++i) {
        expected += ":" + std::string(kFullLine, '0' + i);
    }
    std::string page = boeingPage(f);
    // The page number "1" has one digit where ten are possible, hence the 9 added below.
    EXPECT_EQ(page, expected);
    // Ten-digit page numbers on both sides make the longest header.
    EXPECT_EQ(page.size() + 9, serverlink::limits::kBoeingMessage);
    f.firstLineMarked = false;
    // One below the highest value, so that adding 1 for display gives 4294967295 without wrapping
    // to 0.
    f.drawnPageIndex = 4294967294u;
    page = boeingPage(f);
    EXPECT_EQ(linktest::field(page, 2), "4294967295/4294967295");
    EXPECT_EQ(page.size(), serverlink::limits::kBoeingMessage - 1);  // no "!" off the legs page
    EXPECT_LT(page.size() + 1, kPageBufferSize);
}

TEST(PageMessage, UnterminatedTextAndSmallBufferAreNeverOverrun) {
    airbus::AirbusFMC f;
    std::memset(f.dataLines[0].text, 'Q', sizeof f.dataLines[0].text);  // no NUL at all
    std::string page = airbusPage(f);
    // The next cell's colour directly after the 51 letters shows that reading stopped at the
    // field's end instead of running on into what follows it.
    EXPECT_NE(page.find(":#00FF00!" + std::string(51, 'Q') + ":#00FF00!:"), std::string::npos);

    char small[12];
    std::memset(small, '#', sizeof small);
    // The builder is told 10 of the 12 bytes: 9 characters and the NUL fit, which cuts the message
    // just before the first cell's colour. The last two bytes must keep their filler.
    std::size_t n = serverlink::buildAirbusPage(f, small, 10);
    EXPECT_EQ(n, 9u);
    EXPECT_STREQ(small, "PAGE:::::");
    EXPECT_EQ(small[10], '#');
    EXPECT_EQ(small[11], '#');
}

}  // namespace
