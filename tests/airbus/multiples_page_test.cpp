// MULTIPLES page: the candidate list drawn for each search purpose, scrolling, the choice handed
// back to the purpose and <RETURN to the page that started the search.
#include <string>
#include <vector>

#include "tests/airbus/airbus_fixture.h"

namespace airbustest {
namespace {

// One hit as the search would leave it. The kind letter is the first character of the key and the
// identifier starts at the eighth, so "NK1    HQ" reads as kind N, identifier HQ.
struct CandidateRow {
    const char* icao;
    float distance;
    double frequency;
};

// Puts a finished search straight into the page's state, so no search has to run. The list must
// fit look.candidates, since the loop writes one slot per entry without checking.
void setCandidates(AirbusFMC& look, const std::vector<CandidateRow>& list, int32_t purpose) {
    look.candidateCount = static_cast<int32_t>(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        // Resets the slot first, so fields this helper does not set cannot carry over from the
        // list of an earlier case.
        look.candidates[i] = nav::Candidate{};
        textutil::copyText(look.candidates[i].icao, list[i].icao);
        look.candidates[i].distance = list[i].distance;
        look.candidates[i].frequency = list[i].frequency;
    }
    look.searchPurpose = purpose;
    // Without this a scroll position left by an earlier list would shift the new one.
    look.multiplesTop = 0;
}

// The cyan of a filled row: its data lines and the labels under it.
std::vector<Cell> rowCells(int row, const std::string& leftText, const std::string& rightText,
                           const std::string& distance) {
    // A candidate takes two screen lines: its distance goes on the label line of the next row, so
    // row 1 expects "  12 NM   " at left(2). The right label there is blank but still cyan.
    return {data(left(row), leftText, kCyan), data(right(row), rightText, kCyan),
            label(left(row + 1), distance, kCyan), label(right(row + 1), "", kCyan)};
}

// Flattens the rows into one cell list and adds the <RETURN cell, which is expected whatever the
// number of candidates.
std::vector<Cell> join(std::vector<std::vector<Cell>> parts) {
    std::vector<Cell> out;
    for (auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    out.push_back(data(left(6), "<RETURN", kWhite));
    return out;
}

TEST_F(MirrorPages, MultiplesShowsTheCandidatesForEachPurpose) {
    // One candidate of each key letter, with distances that tell truncation from rounding: 12.7
    // must show 12 and 250.9 must show 250. For this purpose the frequency joins the identifier,
    // with three decimals for V, one for N and none for W and A.
    const std::vector<CandidateRow> mixed = {{"VK1    MIX", 12.7f, 112.0},
                                             {"NK1    MIX", 13.2f, 400.0},
                                             {"WK1    MIX", 0.4f, 0.0},
                                             {"AK1    MIX", 250.9f, 0.0}};
    setCandidates(*look, mixed, fmc::FMC::kVorDataSearch);
    draw(airbus::kMultiplesPage);
    expectScreen(
        *look, "MULTIPLES",
        join({rowCells(1, "MIX 112.000", "VOR", "  12 NM   "),
              rowCells(2, "MIX 400.0", "NDB", "  13 NM   "), rowCells(3, "MIX", "INT", "  0 NM   "),
              rowCells(4, "MIX", "A", "  250 NM   ")}));

    // Radio purposes show the frequency on the right: MHz for VORs, kHz for NDBs.
    setCandidates(*look, {{"VK1    TWN", 80.2f, 113.0}, {"VCY    TWN", 95.0f, 114.0}},
                  fmc::FMC::kVor2Search);
    draw(airbus::kMultiplesPage);
    expectScreen(*look, "MULTIPLES",
                 join({rowCells(1, "TWN", "113.000", "  80 NM   "),
                       rowCells(2, "TWN", "114.000", "  95 NM   ")}));
    setCandidates(*look, {{"NK1    HQ", 1.0f, 345.0}, {"NEG    HQ", 4000.0f, 1025.5}},
                  fmc::FMC::kAdf1Search);
    draw(airbus::kMultiplesPage);
    expectScreen(*look, "MULTIPLES",
                 join({rowCells(1, "HQ", "345.0", "  1 NM   "),
                       rowCells(2, "HQ", "1025.5", "  4000 NM   ")}));

    // With no candidates row 1 reads NO NAVAID, and <RETURN is still the way out.
    setCandidates(*look, {}, fmc::FMC::kInsertSearch);
    draw(airbus::kMultiplesPage);
    expectScreen(*look, "MULTIPLES",
                 {data(left(1), "NO NAVAID"), data(left(6), "<RETURN", kWhite)});
}

TEST_F(MirrorPages, MultiplesScrollsSevenCandidates) {
    std::vector<CandidateRow> seven;
    static const char* const keys[] = {"VK1    A0", "VK1    A1", "VK1    A2", "VK1    A3",
                                       "VK1    A4", "VK1    A5", "VK1    A6"};
    // Index, distance and frequency rise together, so candidate 3 is A3 at 3 NM on 113.000 and a
    // row mixing two candidates would show.
    for (int i = 0; i < 7; ++i) {
        seven.push_back({keys[i], static_cast<float>(i), 110.0 + i});
    }
    setCandidates(*look, seven, fmc::FMC::kVor1Search);
    look->showPage(airbus::kMultiplesPage);
    EXPECT_TRUE(look->moreBelow());
    EXPECT_FALSE(look->moreAbove());
    // Seven candidates on five rows let the top go no further than 7 - 5 = 2. The third press must
    // therefore change nothing.
    look->upKey();
    look->upKey();
    look->upKey();
    EXPECT_EQ(look->multiplesTop, 2);
    EXPECT_FALSE(look->moreBelow());
    EXPECT_TRUE(look->moreAbove());
    draw(airbus::kMultiplesPage);
    expectScreen(
        *look, "MULTIPLES",
        join({rowCells(1, "A2", "112.000", "  2 NM   "), rowCells(2, "A3", "113.000", "  3 NM   "),
              rowCells(3, "A4", "114.000", "  4 NM   "), rowCells(4, "A5", "115.000", "  5 NM   "),
              rowCells(5, "A6", "116.000", "  6 NM   ")}));
    // The row under the fifth candidate is row 6: its labels are the candidate's.
    EXPECT_EQ(look->labelLines[left(6)].colour, kCyan);

    // A choice on a scrolled list is the candidate of the row.
    look->activity = fmc::kIdle;
    // With the top at 2, the second row is candidate 2 + 1 = 3, which is A3. The choice starts the
    // VOR 1 tuning and passes the full key, not just the identifier, to the bridge.
    look->lineSelect(fmc::k2L);
    EXPECT_EQ(look->activity, fmc::kVor1Tuning);
    EXPECT_STREQ(look->gpsBridge->requestedNavaid.icao, "VK1    A3");
}

TEST_F(MirrorPages, MultiplesReturnKeyAndEmptyRows) {
    struct Case {
        int32_t purpose;
        int32_t page;
    };
    // Both pages for each family of purposes are covered, and the unnamed value 8 shows that a
    // purpose outside the named ones here falls back to RADIO NAV.
    const Case cases[] = {
        {fmc::FMC::kInsertSearch, airbus::kFlightPlanPage},
        {fmc::FMC::kPlaceBearingDistanceSearch, airbus::kFlightPlanPage},
        {fmc::FMC::kDirectToSearch, airbus::kDirectToPage},
        {fmc::FMC::kVor1Search, airbus::kRadioNavPage},
        {fmc::FMC::kAdf2Search, airbus::kRadioNavPage},
        {fmc::FMC::kVorDataSearch, airbus::kDataIndexPage},
        {fmc::FMC::kNdbDataSearch, airbus::kDataIndexPage},
        {8, airbus::kRadioNavPage},
    };
    for (const Case& c : cases) {
        // Two candidates leave rows 3 to 5 empty, which is what makes k3L and k5L dead keys below.
        setCandidates(*look, {{"VK1    TWN", 1.0f, 113.0}, {"VCY    TWN", 2.0f, 114.0}}, c.purpose);
        // The entry is put back for each case, since both the dead keys and <RETURN must leave it
        // as it was.
        textutil::copyText(look->scratchpad, "TWN");
        look->showPage(airbus::kMultiplesPage);
        look->activity = fmc::kIdle;
        // Beside an empty row, and the right keys: nothing.
        for (int key : {fmc::k3L, fmc::k5L, fmc::k1R, fmc::k6R}) {
            look->lineSelect(key);
        }
        EXPECT_EQ(look->currentPage, airbus::kMultiplesPage) << c.purpose;
        EXPECT_EQ(look->activity, fmc::kIdle) << c.purpose;
        EXPECT_STREQ(look->scratchpad, "TWN") << c.purpose;
        look->lineSelect(fmc::k6L);
        EXPECT_EQ(look->currentPage, c.page) << c.purpose;
        EXPECT_STREQ(look->scratchpad, "TWN") << c.purpose;
    }
}

// Runs the whole path from a typed identifier through the search, ticked until it ends, to the
// result of the choice. The order of equal identifiers is not assumed: each part first finds the
// row of the station it wants.
TEST_F(StandInPages, MultiplesHandsTheChoiceToEachPurpose) {
    builtInPlan();
    // A VOR of the DATA index: the navaid page of the one chosen.
    show(airbus::kDataIndexPage);
    type("TWN");
    look->lineSelect(fmc::k2L);
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == airbus::kMultiplesPage; }));
    tick();
    // If row 1 is not the 114.000 station, row 2 has to be, and the next check confirms it before
    // the key is pressed.
    const int row = std::string(look->dataLines[left(1)].text) == "TWN 114.000" ? 1 : 2;
    EXPECT_STREQ(look->dataLines[left(row)].text, "TWN 114.000");
    EXPECT_STREQ(look->dataLines[right(row)].text, "VOR");
    look->lineSelect(fmc::left(row));
    EXPECT_STREQ(look->scratchpad, "");
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == airbus::kNavaidPage; }));
    tick();
    EXPECT_STREQ(look->title, "TWN VOR");
    EXPECT_STREQ(look->dataLines[left(1)].text, "114.000");

    // A direct-to: the station chosen after the turn point, on the F-PLN page.
    look->functionKey(fmc::FunctionKey::Direct);
    tick();
    type("DBL");
    look->lineSelect(fmc::k1L);
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == airbus::kMultiplesPage; }));
    ASSERT_EQ(look->candidateCount, 2) << "the VOR listed twice is kept once";
    tick();
    // Candidates count from 0 and rows from 1, hence ndb + 1 for the line and the key.
    const int ndb = look->candidates[0].icao[0] == 'N' ? 0 : 1;
    EXPECT_STREQ(look->dataLines[left(ndb + 1)].text, "DBL 255.0");
    look->lineSelect(fmc::left(ndb + 1));
    EXPECT_EQ(look->currentPage, airbus::kFlightPlanPage);
    std::vector<std::string> idents = gpsIdents();
    // Stops here on a short plan, because the checks below index entries 1 and 2.
    ASSERT_GE(idents.size(), 3u);
    EXPECT_EQ(idents[1], "T/P");
    EXPECT_EQ(idents[2], "DBL");
    EXPECT_EQ(gps->planWaypoint(2).type, 4) << "the NDB";
}

}  // namespace
}  // namespace airbustest
