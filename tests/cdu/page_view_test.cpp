// tavisk-cdu's reading of page messages and its key messages.
#include <gtest/gtest.h>

#include <string>

#include "cdu/page_view.h"
#include "tests/cdu/page_messages.h"

namespace {

using cdutest::repeat;

// Builds one full Airbus message and checks each part lands in its own member, then parses a
// second message into the same PageView.
TEST(CduPageView, ReadsAirbusMessage) {
    // After title, scratchpad and the two scroll marks come twelve data cells, then twelve labels,
    // each written as colour, '!' and text. Here EGLL is data 0, ten empty cells follow, 12:30 is
    // data 11 and " FROM" is label 0. Cutting at every ':' would break 12:30 in two and push each
    // label one place on.
    std::string message = "PAGE:F-PLN:KSEA:U:D:#FF9614!EGLL" + repeat(":#00FF00!", 10) +
                          ":#00FF00!12:30" + ":#FFFFFF! FROM" + repeat(":#FFFFFF!", 11);
    cdu::PageView page;
    ASSERT_TRUE(cdu::parsePage(message, cdu::Look::Airbus, page));
    EXPECT_EQ(page.title, "F-PLN");
    EXPECT_EQ(page.scratchpad, "KSEA");
    EXPECT_TRUE(page.up);
    EXPECT_TRUE(page.down);
    EXPECT_EQ(page.data[0].colour, "#FF9614");
    EXPECT_EQ(page.data[0].text, "EGLL");
    EXPECT_EQ(page.data[11].text, "12:30");  // a ':' inside a text stays in it
    // The leading blank belongs to the text and is kept by the parser.
    EXPECT_EQ(page.labels[0].text, " FROM");
    EXPECT_EQ(page.labels[0].colour, "#FFFFFF");

    // The page still holds U and D from the first message, so this parse has to clear both marks,
    // not just set them when present.
    ASSERT_TRUE(cdu::parsePage("PAGE:MENU:::" + repeat(":#00FF00!", 12) + repeat(":#FFFFFF!", 12),
                               cdu::Look::Airbus, page));
    EXPECT_FALSE(page.up);
    EXPECT_FALSE(page.down);
    EXPECT_EQ(page.title, "MENU");
}

TEST(CduPageView, ReadsBoeingMessage) {
    // Thirty fields follow the scratchpad: twelve data, twelve labels, six centre texts. KSEA plus
    // eleven empty ones fill the data, so " ORIGIN" is label 0 and RUNWAYS is centre 0. The '!'
    // before KSEA sets the highlight and is not part of the text.
    std::string message = "PAGE:ACT RTE 1:2/3:DELETE:!KSEA" + repeat(":", 11) + ": ORIGIN" +
                          repeat(":", 11) + ":RUNWAYS" + repeat(":", 5);
    cdu::PageView page;
    ASSERT_TRUE(cdu::parsePage(message, cdu::Look::Boeing, page));
    EXPECT_EQ(page.title, "ACT RTE 1");
    EXPECT_EQ(page.pageNumber, "2/3");
    EXPECT_EQ(page.scratchpad, "DELETE");
    EXPECT_TRUE(page.data[0].highlight);
    EXPECT_EQ(page.data[0].text, "KSEA");
    EXPECT_EQ(page.labels[0].text, " ORIGIN");
    EXPECT_EQ(page.centre[0], "RUNWAYS");
}

TEST(CduPageView, RejectsWhatIsNoPageOfTheLook) {
    cdu::PageView page;
    const std::string airbus = "PAGE:T:::" + repeat(":#00FF00!", 12) + repeat(":#FFFFFF!", 12);
    EXPECT_FALSE(cdu::parsePage("", cdu::Look::Airbus, page));
    EXPECT_FALSE(cdu::parsePage("btnA_1", cdu::Look::Airbus, page));
    // Five coloured cells where the look needs twenty-four.
    EXPECT_FALSE(cdu::parsePage("PAGE:T:::" + repeat(":#00FF00!", 5), cdu::Look::Airbus, page));
    // Ten fields where the look needs thirty.
    EXPECT_FALSE(cdu::parsePage("PAGE:T:1/1:" + repeat(":", 10), cdu::Look::Boeing, page));
    // A valid Airbus page read as Boeing has an empty page number and only 25 fields after the
    // scratchpad.
    EXPECT_FALSE(cdu::parsePage(airbus, cdu::Look::Boeing, page));
}

TEST(CduPageView, KeyMessagesCarryTheLookLetter) {
    EXPECT_EQ(cdu::keyMessage(cdu::Look::Airbus, "lsk1"), "btnA_lsk1");
    EXPECT_EQ(cdu::keyMessage(cdu::Look::Boeing, "initref"), "btnB_initref");
    // The page request goes out unprefixed, unlike the keys.
    EXPECT_EQ(cdu::keyMessage(cdu::Look::Boeing, "req_page"), "req_page");
}

TEST(CduPageView, KeyWordsAreThoseOfTheLooksUnit) {
    struct Case {
        const char* word;
        bool airbus;
        bool boeing;
    };
    // Words are matched whole and by case: MENU is Airbus only, menu Boeing only, init neither.
    // The rows false for both include near misses such as lsk0, lsk7, lsk12 and AIRPORTS.
    const Case cases[] = {
        {"A", true, true},        {"Z", true, true},        {"0", true, true},
        {"9", true, true},        {".", true, true},        {"clear", true, true},
        {"space", true, true},    {"slash", true, true},    {"lsk1", true, true},
        {"rsk6", true, true},     {"INIT", true, false},    {"DIR", true, false},
        {"FPLN", true, false},    {"RADNAV", true, false},  {"DATA", true, false},
        {"MENU", true, false},    {"AIRPORT", true, false}, {"UP", true, false},
        {"DOWN", true, false},    {"del", false, true},     {"initref", false, true},
        {"legs", false, true},    {"rte", false, true},     {"deparr", false, true},
        {"prog", false, true},    {"menu", false, true},    {"next", false, true},
        {"prev", false, true},    {"", false, false},       {"a", false, false},
        {"/", false, false},      {" ", false, false},      {"-", false, false},
        {"\xB0", false, false},   {"lsk0", false, false},   {"lsk7", false, false},
        {"lsk", false, false},    {"lsk12", false, false},  {"Lsk1", false, false},
        {"CLEAR", false, false},  {"clear ", false, false}, {"req_page", false, false},
        {"btnA_A", false, false}, {"init", false, false},   {"AIRPORTS", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cdu::isKeyWord(cdu::Look::Airbus, c.word), c.airbus) << "airbus " << c.word;
        EXPECT_EQ(cdu::isKeyWord(cdu::Look::Boeing, c.word), c.boeing) << "boeing " << c.word;
    }
    // A word with a NUL in it is not the word before the NUL.
    EXPECT_FALSE(cdu::isKeyWord(cdu::Look::Airbus, std::string("A\0", 2)));
    // The explicit length 5 keeps the NUL and the x; without it the string would end at "del", a
    // valid Boeing key.
    EXPECT_FALSE(cdu::isKeyWord(cdu::Look::Boeing, std::string("del\0x", 5)));
}

}  // namespace
