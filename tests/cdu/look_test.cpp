// The look of a gauge told from its page messages, and the look tavisk-cdu serves from it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cdu/look_choice.h"
#include "cdu/page_view.h"
#include "tests/cdu/page_messages.h"

namespace {

using cdu::Look;
using cdu::LookChoice;
using cdutest::airbusPage;
using cdutest::boeingPage;
using cdutest::repeat;

// Messages as the gauges send them (taken from tavisk-cdu --dump with tavisk-sim flying).
const std::string kAirbusRadioNav =
    "PAGE:RADIO "
    "NAV::::#00FFFF!---/110.800:#00FFFF!0:#00FFFF!---.---:#00FFFF!---:#00FFFF!---/"
    "0345.0:#00FF00!:#00FFFF!110.800/---:#00FFFF!0:#00FF00!:#00FF00!:#00FFFF!0.0/"
    "---:#00FF00!OFF:#FFFFFF!VOR1:#FFFFFF!CRS:#FFFFFF!ILS:#FFFFFF!CRS:#FFFFFF!ADF1:#FFFFFF!:#"
    "FFFFFF!VOR2:#FFFFFF!CRS:#FFFFFF!:#FFFFFF!:#FFFFFF!ADF2:#FFFFFF!AUTOTUNE";
const std::string kBoeingProgress =
    "PAGE: "
    "PROGRESS:1/"
    "1::KSEA:SEA::KPDX::<INDEX::0::121::ROUTE>:FROM:165::DEST::------------------------------::DTG:"
    ":DTG::------------------------------::::::";
const std::string kBoeingPosInit =
    "PAGE:POS "
    "INIT:1/"
    "1::N47@26'32.18::::N47@26'32.18:<INDEX:W122@18'40.47::::W122@18'40.47:ROUTE>::::::------------"
    "------------------:LAST POS::::SET IRS POS:------------------------------::::::";

TEST(CduPageLook, ToldByTheColoursOrThePageNumber) {
    struct Case {
        std::string message;
        std::optional<Look> look;
    };
    const Case cases[] = {
        {kAirbusRadioNav, Look::Airbus},
        {airbusPage("MENU", ""), Look::Airbus},
        // An Airbus scratchpad may hold what reads as a Boeing page number, and texts ':'.
        {airbusPage("DATA", "1/2"), Look::Airbus},
        {"PAGE:INIT:1/1::" + repeat(":#00FF00!12:30", 12) + repeat(":#FFFFFF!", 12), Look::Airbus},
        {kBoeingProgress, Look::Boeing},
        {kBoeingPosInit, Look::Boeing},
        {boeingPage("INIT/REF INDEX"), Look::Boeing},
        // A Boeing text with one colour-like cell is still no Airbus page.
        {"PAGE:LEGS:1/2::#00FF00!KSEA" + repeat(":", 29), Look::Boeing},
        {"", std::nullopt},
        {"req_page", std::nullopt},
        {"PAGE:", std::nullopt},
        {"PAGE:MENU:::" + repeat(":#00FF00!", 23), std::nullopt},
        {"PAGE:LEGS:1/1:" + repeat(":", 20), std::nullopt},
        {"PAGE:LEGS:one:" + repeat(":", 30), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cdu::pageLook(c.message), c.look) << c.message;
    }
}

TEST(CduLookChoice, FollowsEachGaugeWithoutALook) {
    LookChoice looks;
    EXPECT_FALSE(looks.forced());
    EXPECT_FALSE(looks.keys());
    EXPECT_FALSE(looks.ready());
    EXPECT_FALSE(looks.page("req_page"));  // no page: nothing told
    EXPECT_TRUE(looks.page(kBoeingProgress));
    EXPECT_EQ(looks.keys(), Look::Boeing);
    EXPECT_EQ(looks.gauge(), Look::Boeing);
    EXPECT_TRUE(looks.ready());
    EXPECT_FALSE(looks.page(kBoeingPosInit));  // the same look again changes nothing

    // The gauge goes: the keys stay those of the last gauge until another tells its look.
    EXPECT_TRUE(looks.gaugeGone());
    EXPECT_FALSE(looks.gaugeGone());
    EXPECT_EQ(looks.keys(), Look::Boeing);
    EXPECT_FALSE(looks.gauge());
    EXPECT_FALSE(looks.ready());
    EXPECT_TRUE(looks.page(kAirbusRadioNav));
    EXPECT_EQ(looks.keys(), Look::Airbus);
    EXPECT_FALSE(looks.mismatch());
    EXPECT_EQ(looks.mismatchText(), "");
}

TEST(CduLookChoice, NamesAGaugeOfTheOtherLookThanTheForcedOne) {
    LookChoice looks(Look::Boeing);
    EXPECT_TRUE(looks.forced());
    EXPECT_EQ(looks.keys(), Look::Boeing);
    EXPECT_FALSE(looks.mismatch());
    EXPECT_TRUE(looks.page(kAirbusRadioNav));
    EXPECT_EQ(looks.keys(), Look::Boeing);  // forced: the keys stay
    EXPECT_EQ(looks.gauge(), Look::Airbus);
    EXPECT_TRUE(looks.mismatch());
    EXPECT_FALSE(looks.ready());
    EXPECT_EQ(looks.mismatchText(),
              "The aircraft has the Airbus gauge; tavisk-cdu was started for Boeing");
    EXPECT_TRUE(looks.gaugeGone());
    EXPECT_FALSE(looks.mismatch());
    EXPECT_TRUE(looks.page(kBoeingProgress));
    EXPECT_TRUE(looks.ready());
    EXPECT_EQ(cdu::mismatchText(Look::Boeing, Look::Airbus),
              "The aircraft has the Boeing gauge; tavisk-cdu was started for Airbus");
}

}  // namespace
