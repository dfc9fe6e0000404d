// RADIO NAV page: the simulator's radios at every drawing, tuning by frequency through key events
// and by identifier through the search and the radio callbacks, ILS and course entries with their
// ranges, AUTOTUNE.
#include <string>
#include <vector>

#include "gauge/gauge_api.h"
#include "tests/airbus/airbus_fixture.h"

namespace airbustest {
namespace {

// Expected cells of the whole page, given in the order VOR 1, VOR 2, ILS, ADF. Each course sits
// one row below its frequency, and only the AUTOTUNE value is green.
std::vector<Cell> radioCells(const std::string& vor1, const std::string& vor1Course,
                             const std::string& vor2, const std::string& vor2Course,
                             const std::string& ils, const std::string& ilsCourse,
                             const std::string& adf1, const std::string& adf2,
                             const std::string& autotune) {
    return {label(left(1), "VOR1"),      data(left(1), vor1, kCyan),
            label(left(2), "CRS"),       data(left(2), vor1Course, kCyan),
            label(right(1), "VOR2"),     data(right(1), vor2, kCyan),
            label(right(2), "CRS"),      data(right(2), vor2Course, kCyan),
            label(left(3), "ILS"),       data(left(3), ils, kCyan),
            label(left(4), "CRS"),       data(left(4), ilsCourse, kCyan),
            label(left(5), "ADF1"),      data(left(5), adf1, kCyan),
            label(right(5), "ADF2"),     data(right(5), adf2, kCyan),
            label(right(6), "AUTOTUNE"), data(right(6), autotune, kGreen)};
}

TEST_F(MirrorPages, RadioNavShowsTheSimulatorsRadios) {
    // Navigation frequencies are BCD with the leading 1 of the hundreds left out: 0x1330 is 113.30
    // MHz and 0x0810 is 108.10 MHz.
    simulator->setNavFrequencyBcd(1, 0x1330);
    simulator->setVorCourse(1, 263.4);
    simulator->setNavFrequencyBcd(2, 0x0810);
    // Courses are rounded for display and not wrapped, so 359.6 shows as 360 and not 0.
    simulator->setVorCourse(2, 359.6);
    simulator->setAdf1Frequency(345.0);
    simulator->setAdf2Frequency(1025.5);
    // Identifiers come from the look, not from the simulator's radios. VOR 2 and ADF 2 are left
    // without one and show dashes after the frequency, while VOR 1 and ADF 1 put the identifier
    // first. ADF 1 also pads to four digits, so 345.0 becomes 0345.0.
    textutil::copyText(look->vor1Ident, "XYZ");
    textutil::copyText(look->adf1Ident, "ABC");
    draw(airbus::kRadioNavPage);
    expectScreen(*look, "RADIO NAV",
                 radioCells("XYZ/113.300", "263", "108.100/---", "360", "---.---", "---",
                            "ABC/0345.0", "1025.5/---", "OFF"));

    // Tuned elsewhere (the aircraft's own radio panel): seen at the next drawing.
    simulator->setAdf1Frequency(1000.5);
    look->ilsFrequency = 110.9f;
    // Zero is a real course and shows as "0"; the dashes of the first drawing stand for a course
    // not entered.
    look->ilsCourse = 0;
    look->autotuneOn = true;
    draw(airbus::kRadioNavPage);
    expectScreen(*look, "RADIO NAV",
                 radioCells("XYZ/113.300", "263", "108.100/---", "360", "110.900", "0",
                            "ABC/1000.5", "1025.5/---", "ON"));

    // Once NAV 1 carries the ILS its VOR line shows dashes.
    look->autotuneDone = true;
    draw(airbus::kRadioNavPage);
    // Only the display of VOR 1 is masked; VOR 2 keeps its frequency.
    EXPECT_STREQ(look->dataLines[left(1)].text, "---/---.--");
    EXPECT_STREQ(look->dataLines[left(2)].text, "---");
    EXPECT_STREQ(look->dataLines[right(1)].text, "108.100/---");
}

// One key with one entry: the events it sends, what it leaves in the scratchpad and message line.
struct TuneCase {
    int key;
    const char* entry;
    // In sending order. An empty list means the key sent nothing, and the test then also expects
    // the identifiers to stay.
    std::vector<sim::KeyEventRecord> events;
    const char* scratchpadAfter;
    const char* message;
};

TEST_F(MirrorPages, RadioNavFrequenciesAndCoursesByKeyEvents) {
    const char* kRange = "ENTRY OUT OF RANGE";
    // Frequencies go out as BCD: 112.5 is 0x1250, and 117.975 loses its last digit to become
    // 0x1797. Courses are taken modulo 360, so 365 sends 5 and 2147483647 sends 127, while
    // 4294967296 is refused. ADF 1 values above 1000 use the high event with the digits from the
    // hundreds down: 9999.5 sends 0x9995. ADF 2 has a single event with the thousands in the top
    // digit, so 345 sends 0x03450000. The last three keys do not tune: they leave the entry in
    // place and give no message.
    const TuneCase cases[] = {
        {fmc::k1L, "112.5", {{gauge::kNav1RadioSet, 0x1250}}, "", ""},
        {fmc::k1L, "108", {{gauge::kNav1RadioSet, 0x0800}}, "", ""},
        {fmc::k1L, "117.975", {{gauge::kNav1RadioSet, 0x1797}}, "", ""},
        {fmc::k1R, "113.9", {{gauge::kNav2RadioSet, 0x1390}}, "", ""},
        {fmc::k2L, "360", {{gauge::kVor1Set, 0}}, "", ""},
        {fmc::k2L, "365", {{gauge::kVor1Set, 5}}, "", ""},
        {fmc::k2L, "2147483647", {{gauge::kVor1Set, 2147483647u % 360}}, "", ""},
        {fmc::k2R, "90", {{gauge::kVor2Set, 90}}, "", ""},
        {fmc::k2L, "-10", {}, "-10", kRange},
        {fmc::k2R, "ABC", {}, "ABC", kRange},
        {fmc::k2L, "4294967296", {}, "4294967296", kRange},
        {fmc::k2L, "", {}, "", kRange},
        {fmc::k5L, "350.5", {{gauge::kAdfSetLow, 0x3505}}, "", ""},
        {fmc::k5L, "1000", {{gauge::kAdfSetLow, 0x0000}}, "", ""},
        {fmc::k5L, "1000.5", {{gauge::kAdfSetHigh, 0x0005}}, "", ""},
        {fmc::k5L, "9999.5", {{gauge::kAdfSetHigh, 0x9995}}, "", ""},
        {fmc::k5R, "345", {{gauge::kAdf2CompleteSet, 0x03450000}}, "", ""},
        {fmc::k5L, "10000", {}, "10000", kRange},
        {fmc::k5R, "1E39", {}, "1E39", kRange},
        {fmc::k6L, "112.5", {}, "112.5", ""},
        {fmc::k3R, "112.5", {}, "112.5", ""},
        {fmc::k4R, "112.5", {}, "112.5", ""},
    };
    for (const TuneCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " entry '" << c.entry << "'");
        // The loop variable is a plain pointer, so the size has to be named. It is that of
        // vor1Ident for all four, which requires the other three buffers to be at least as large.
        for (char* ident : {look->vor1Ident, look->vor2Ident, look->adf1Ident, look->adf2Ident}) {
            textutil::copyText(ident, sizeof look->vor1Ident, "OLD");
        }
        // Message and event log are cleared before each key, so what is checked below comes from
        // this case alone.
        look->dismissMessage();
        simulator->clearKeyEvents();
        look->showPage(airbus::kRadioNavPage);
        // Written directly rather than typed, which lets a case hold any text, the empty entry
        // included.
        textutil::copyText(look->scratchpad, c.entry);
        look->lineSelect(c.key);
        std::vector<sim::KeyEventRecord> sent = simulator->keyEvents();
        // Has to stop the test on a mismatch, since the loop below indexes both lists by the same
        // counter.
        ASSERT_EQ(sent.size(), c.events.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].id, c.events[i].id);
            EXPECT_EQ(sent[i].value, c.events[i].value);
        }
        EXPECT_STREQ(look->scratchpad, c.scratchpadAfter);
        EXPECT_STREQ(look->message, c.message);
        // A station tuned by frequency is named by the simulator again.
        const bool tuned = !c.events.empty();
        // Only a frequency key that sent an event resets an identifier, and only its own. A course
        // on k2L sends an event too, yet all four names must stay OLD.
        EXPECT_STREQ(look->vor1Ident, tuned && c.key == fmc::k1L ? "---" : "OLD");
        EXPECT_STREQ(look->vor2Ident, tuned && c.key == fmc::k1R ? "---" : "OLD");
        EXPECT_STREQ(look->adf1Ident, tuned && c.key == fmc::k5L ? "---" : "OLD");
        EXPECT_STREQ(look->adf2Ident, tuned && c.key == fmc::k5R ? "---" : "OLD");
        EXPECT_EQ(look->currentPage, airbus::kRadioNavPage);
    }
}

TEST_F(MirrorPages, RadioNavIlsEntries) {
    struct Case {
        int key;
        const char* entry;
        float frequency;
        int32_t course;
        bool taken;
    };
    // A frequency of 0 and a course of -1 mean nothing entered, so refused cases expect those.
    // 108.0 is the lowest value accepted here, 107.95 and 118.0 fall outside, and INF and NAN must
    // not pass as numbers. A course wraps like the VOR ones, 720 giving 0, but a negative one is
    // refused.
    const Case cases[] = {
        {fmc::k3L, "110.9", 110.9f, -1, true},      {fmc::k3L, "108.0", 108.0f, -1, true},
        {fmc::k3L, "118.0", 0.0f, -1, false},       {fmc::k3L, "107.95", 0.0f, -1, false},
        {fmc::k3L, "INF", 0.0f, -1, false},         {fmc::k3L, "NAN", 0.0f, -1, false},
        {fmc::k3L, "ILS", 0.0f, -1, false},         {fmc::k4L, "263", 0.0f, 263, true},
        {fmc::k4L, "720", 0.0f, 0, true},           {fmc::k4L, "-1", 0.0f, -1, false},
        {fmc::k4L, "99999999999", 0.0f, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Each case needs a fresh look: a value taken by an earlier row would otherwise still
        // stand where a refused entry expects 0 or -1.
        keyOnFreshLook(airbus::kRadioNavPage, c.entry, c.key);
        EXPECT_FLOAT_EQ(look->ilsFrequency, c.frequency);
        EXPECT_EQ(look->ilsCourse, c.course);
        EXPECT_STREQ(look->scratchpad, c.taken ? "" : c.entry);
        EXPECT_STREQ(look->message, c.taken ? "" : "ENTRY OUT OF RANGE");
        EXPECT_TRUE(simulator->keyEvents().empty()) << "nothing is tuned yet";
    }
}

TEST_F(MirrorPages, AutotuneKeyArmsAndDisarms) {
    look->showPage(airbus::kRadioNavPage);
    // Arming needs an ILS frequency, so the first press only asks for one and AUTOTUNE stays off.
    look->lineSelect(fmc::k6R);
    EXPECT_FALSE(look->autotuneOn);
    EXPECT_STREQ(look->message, "ENTER ILS FREQ");
    look->dismissMessage();
    textutil::copyText(look->scratchpad, "110.9");
    look->lineSelect(fmc::k3L);
    look->lineSelect(fmc::k6R);
    EXPECT_TRUE(look->autotuneOn);
    draw(airbus::kRadioNavPage);
    EXPECT_STREQ(look->dataLines[right(6)].text, "ON");
    // Stands in for a completed tuning. Switching off must clear this flag as well, because it is
    // what hides the VOR 1 line behind dashes.
    look->autotuneDone = true;
    look->lineSelect(fmc::k6R);
    EXPECT_FALSE(look->autotuneOn);
    EXPECT_FALSE(look->autotuneDone);
}

// ---------------------------------------------------------------- by identifier, and AUTOTUNE

TEST_F(StandInPages, RadioNavTunesAStationByIdentifier) {
    show(airbus::kRadioNavPage);
    sim().clearKeyEvents();
    type("OLM");
    // An identifier has to be looked up first: the key empties the scratchpad at once, but the
    // radio changes only after some ticks.
    look->lineSelect(fmc::k1L);
    EXPECT_STREQ(look->scratchpad, "");
    // 0x1340 is 113.40 MHz, the frequency of the station found.
    ASSERT_TRUE(tickUntil([&] { return sim().navFrequencyBcd(1) == 0x1340; }));
    EXPECT_STREQ(look->vor1Ident, "OLM");
    EXPECT_EQ(look->currentPage, airbus::kRadioNavPage);
    // The page shows the new station only after another drawing.
    tick();
    EXPECT_STREQ(look->dataLines[left(1)].text, "OLM/113.400");

    // An NDB on ADF 2, and one above 1000 kHz on ADF 1.
    type("BF");
    look->lineSelect(fmc::k5R);
    ASSERT_TRUE(tickUntil([&] { return sim().adf2Frequency() == 362.0; }));
    EXPECT_STREQ(look->adf2Ident, "BF");
    type("HFN");
    look->lineSelect(fmc::k5L);
    // A station above 1000 kHz has to arrive whole at the radio, thousands digit included.
    ASSERT_TRUE(tickUntil([&] { return sim().adf1Frequency() == 1025.5; }));
    tick();
    EXPECT_STREQ(look->dataLines[left(5)].text, "HFN/1025.5");
    EXPECT_STREQ(look->dataLines[right(5)].text, "362.0/BF");

    // Entries that are no usable frequency name a station: not found here.
    for (const char* entry : {"118.0", "107.95", "INF", "0"}) {
        SCOPED_TRACE(entry);
        look->dismissMessage();
        sim().clearKeyEvents();
        type(entry);
        // "0" is tried on the ADF 1 key and the others on VOR 2, each being outside the range of
        // that radio.
        look->lineSelect(std::string(entry) == "0" ? fmc::k5L : fmc::k1R);
        // No tick comes before this check: the refusal has to be there as soon as the key returns.
        // The entry stays for correction and no event goes out.
        EXPECT_STREQ(look->message, "NOT FOUND");
        EXPECT_EQ(std::string(look->scratchpad), entry);
        EXPECT_TRUE(sim().keyEvents().empty());
        // Otherwise the next entry would be typed after the one left behind.
        look->clearScratchpad();
    }
}

TEST_F(StandInPages, RadioNavChoosesAmongSeveralStations) {
    show(airbus::kRadioNavPage);
    type("TWN");
    look->lineSelect(fmc::k1R);
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == airbus::kMultiplesPage; }));
    tick();
    // The frequencies on the right, in MHz.
    const std::string first = look->dataLines[right(1)].text;
    const std::string second = look->dataLines[right(2)].text;
    // The search may list the two stations either way round, so both orders pass.
    EXPECT_TRUE((first == "113.000" && second == "114.000") ||
                (first == "114.000" && second == "113.000"))
        << first << " " << second;
    // Picks the row showing 114.000, which makes the radio check below independent of the list
    // order.
    look->lineSelect(second == "114.000" ? fmc::k2L : fmc::k1L);
    EXPECT_STREQ(look->scratchpad, "");
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == airbus::kRadioNavPage; }));
    // 0x1400 is 114.00 MHz, so it was the chosen station that was tuned, not the other TWN at
    // 113.00.
    EXPECT_EQ(sim().navFrequencyBcd(2), 0x1400u);
    EXPECT_STREQ(look->vor2Ident, "TWN");
}

TEST_F(StandInPages, AutotuneTunesTheIlsOnceWithinThirtyMilesOfTheDestination) {
    // From 40 NM north of KPDX, the aircraft flown toward it.
    gps->setPlan({sim::GpsStandIn::userWaypoint("NORTH", 46.25, -122.5975),
                  fmctest::waypoint(*gps, "A      KPDX")},
                 1);
    // Starts the aircraft on the first waypoint, so the leg to the destination is flown in full.
    sim().setPosition(46.25, -122.5975);
    // A known VOR frequency on NAV 1, to tell apart armed (still 113.400) and tuned (the ILS).
    sim().setNavFrequencyBcd(1, 0x1340);
    show(airbus::kRadioNavPage);
    type("110.9");
    look->lineSelect(fmc::k3L);
    type("098");
    look->lineSelect(fmc::k4L);
    // Armed only after the ILS frequency is in, since the key refuses without one.
    look->lineSelect(fmc::k6R);
    ASSERT_TRUE(look->autotuneOn);
    sim().clearKeyEvents();
    // Twenty ticks with the aircraft standing still: being armed must not tune anything by itself.
    for (int i = 0; i < 20; ++i) {
        tick();
    }
    EXPECT_TRUE(sim().keyEvents().empty()) << "still beyond 30 NM";
    EXPECT_STREQ(look->dataLines[left(1)].text, "---/113.400");

    // Flown at 3600 kt (1 NM a second) until within 30 NM.
    ASSERT_TRUE(tickUntil(
        [&] {
            // Each step flies 0.1 s at 1 NM a second, or 0.1 NM. The 10 NM down to the 30 NM mark
            // take about 100 steps, well inside the limit of 400.
            sim().flyActiveLeg(0.1, 3600.0);
            return look->autotuneDone;
        },
        400));
    EXPECT_LT(look->totalDistance, 30.0f);
    // Keeps the tuning close to the mark: at 0.1 NM a step it may come at most about 20 steps
    // after 30 NM is crossed.
    EXPECT_GT(look->totalDistance, 28.0f);
    // 0x1090 is 110.90 MHz, the ILS as entered, and the course 098 goes to the VOR 1 course.
    EXPECT_EQ(sim().navFrequencyBcd(1), 0x1090u);
    EXPECT_DOUBLE_EQ(sim().vorCourse(1), 98.0);
    tick();
    EXPECT_STREQ(look->dataLines[left(1)].text, "---/---.--");
    // Flying on for twenty more steps inside 30 NM must add no events; a repeated tuning would
    // override any later change by the pilot.
    size_t sent = sim().keyEventCount();
    for (int i = 0; i < 20; ++i) {
        sim().flyActiveLeg(0.1, 3600.0);
        tick();
    }
    EXPECT_EQ(sim().keyEventCount(), sent) << "tuned once";

    // AUTOTUNE off: NAV 1 shows the ILS it carries.
    look->lineSelect(fmc::k6R);
    tick();
    EXPECT_STREQ(look->dataLines[left(1)].text, "---/110.900");
    EXPECT_STREQ(look->dataLines[left(2)].text, "98");
}

}  // namespace
}  // namespace airbustest
