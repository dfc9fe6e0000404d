// Key messages of both looks and the chunk rules, driven without a server: the link is left
// trying to connect to a port nobody listens on, so nothing is ever sent.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gauge/log.h"
#include "serverlink/look_socket.h"
#include "tests/serverlink/link_support.h"
#include "tests/support/log_capture.h"

namespace {

using linktest::ActiveFmc;
using linktest::Probe;
using linktest::RecordingAirbus;
using linktest::RecordingBoeing;
using Calls = std::vector<std::string>;

// The text is a std::string so that it can carry NUL bytes inside a chunk. An empty call list
// means the FMC must record nothing.
struct KeyCase {
    std::string text;
    Calls calls;
};

class AirbusKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failed ASSERT here skips the test body, so no test uses the link while it is still
        // null. TearDown still runs, and resetting an empty unique_ptr does nothing.
        ASSERT_TRUE(fmc.valid());
        link = std::make_unique<Probe<serverlink::AirbusSocket>>(linktest::deadPort());
    }
    // Destroying the probe stops its thread, which has to happen while the FMC and the slot that
    // points to it still exist.
    void TearDown() override { link.reset(); }

    // Feeds one text straight to the key handler, past the chunk splitting. The call list and page
    // are set anew each time, so presses do not add up, but list positions such as listTop carry
    // over from one press to the next.
    Calls press(const std::string& text, int32_t startPage = airbus::kBlankPage) {
        fmc.calls.clear();
        fmc.currentPage = startPage;
        link->handleKey(text.c_str());
        return fmc.calls;
    }

    RecordingAirbus fmc;
    // Declared after the FMC, so it is built later and destroyed earlier; the module's slot
    // therefore never points to an FMC that is gone.
    ActiveFmc active{&fmc};
    std::unique_ptr<Probe<serverlink::AirbusSocket>> link;
};

TEST_F(AirbusKeys, SharedKeysReachTheFmcAndNothingElseMovesThePage) {
    const KeyCase cases[] = {
        {"btnA_clear", {"clear"}},
        {"btnA_space", {"type: "}},
        {"btnA_lsk1", {"select:0"}},
        {"btnA_rsk6", {"select:11"}},
        {"btnA_lsk0", {}},
        {"btnA_menu", {}},
        {"btnB_1", {}},
        {"xbtnA_1", {}},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(press(c.text), c.calls) << c.text;
        EXPECT_EQ(fmc.currentPage, airbus::kBlankPage) << c.text;
    }
}

TEST_F(AirbusKeys, FunctionKeysChangeThePage) {
    const struct {
        const char* text;
        int32_t page;
    } cases[] = {{"btnA_INIT", airbus::kInitPage},       {"btnA_FPLN", airbus::kFlightPlanPage},
                 {"btnA_RADNAV", airbus::kRadioNavPage}, {"btnA_DATA", airbus::kDataIndexPage},
                 {"btnA_MENU", airbus::kMenuPage},       {"btnA_DIR", airbus::kDirectToPage},
                 {"btnB_INIT", airbus::kBlankPage},      {"btnA_Init", airbus::kBlankPage}};
    for (const auto& c : cases) {
        // The recorder does not override the Airbus function keys, so they leave no entry in the
        // call list. The page number is the evidence that the key arrived.
        EXPECT_EQ(press(c.text), Calls{}) << c.text;
        EXPECT_EQ(fmc.currentPage, c.page) << c.text;
    }
}

TEST_F(AirbusKeys, ScrollAndAirportKeysMoveTheList) {
    // UP raises the top row and DOWN lowers it: 2 goes to 3, and two DOWN presses bring it to 1.
    // Ten runways keep these positions inside the list, so no limit hides a step.
    fmc.workingAirport.runwayCount = 10;
    fmc.listTop = 2;
    press("btnA_UP", airbus::kRunwaysPage);
    EXPECT_EQ(fmc.listTop, 3);
    press("btnA_DOWN", airbus::kRunwaysPage);
    press("btnA_DOWN", airbus::kRunwaysPage);
    EXPECT_EQ(fmc.listTop, 1);

    fmc.planCount = 10;
    fmc.fplnTop = 0;
    press("btnA_AIRPORT", airbus::kFlightPlanPage);
    EXPECT_EQ(fmc.fplnTop, 4u);  // the list's end: destination on the last row
    fmc.planCount = 0;
}

TEST_F(AirbusKeys, OtherLooksLetterIsLoggedAsWrongDcg) {
    testsupport::LogCapture captured(gauge::setLogSink);
    press("btnB_1");
    press("abc");
    std::string log = captured.take();
    EXPECT_NE(log.find("Input received: btnB_1"), std::string::npos) << log;
    EXPECT_NE(log.find("Wrong DCG loaded"), std::string::npos) << log;
    // First and last position being equal means the text occurs once: "btnB_1" caused it and "abc"
    // did not. The check needs the line above, since two failed searches would be equal too.
    EXPECT_EQ(log.find("Wrong DCG loaded"), log.rfind("Wrong DCG loaded")) << log;
}

TEST_F(AirbusKeys, NoFmcOfThisLookIgnoresKeys) {
    RecordingBoeing other;
    {
        // The slot holds a single FMC, so this displaces the Airbus one. When the scope ends the
        // slot becomes null; the fixture's FMC is not put back.
        ActiveFmc boeingActive(&other);
        link->handleKey("btnA_1");
        link->handleKey("btnB_1");
    }
    ActiveFmc none(nullptr);
    link->handleKey("btnA_1");
    EXPECT_EQ(other.calls, Calls{});
    EXPECT_EQ(fmc.calls, Calls{});
}

TEST_F(AirbusKeys, ChunksAreSplitIntoTexts) {
    std::string keys512;
    // 72 texts of 7 bytes make 504, and the 8 bytes of "btnA_rsk" bring the chunk to exactly 512.
    for (int i = 0; i < 72; ++i) {
        keys512 += std::string("btnA_2", 7);  // with its NUL
    }
    keys512 += "btnA_rsk";  // trailing text without NUL and without digit
    ASSERT_EQ(keys512.size(), 512u);

    // 337 bytes that begin with a valid key and its NUL; the rest are NULs. The table sends it at
    // 336, 337 and 338 bytes, so the length alone decides, and only 337 is dropped.
    std::string padded(337, '\0');
    padded.replace(0, 7, std::string("btnA_X", 7));

    // Lengths are given explicitly because a literal with a NUL inside would otherwise be cut
    // there. Texts without a final NUL, such as "btnA_lsk2" in the second row, count only because
    // wholeChunk also runs the held-text timeout.
    const KeyCase cases[] = {
        {std::string("btnA_A\0btnA_B\0", 14), {"type:A", "type:B"}},
        {std::string("btnA_A\0btnA_lsk2", 16), {"type:A", "select:1"}},
        {"btnA_C", {"type:C"}},
        {std::string("\0\0btnA_Q\0\0", 10), {"type:Q"}},
        {"Z", {}},
        {std::string("\0", 1), {}},
        {padded, {}},
        {padded.substr(0, 336), {"type:X"}},
        {padded + std::string("\0", 1), {"type:X"}},
        {std::string("\x01\xFF\x80\x7F\0\xB0\x90", 7), {}},
        {std::string("btnA_lsk3\0\xFF\xFE\x80", 13), {"select:2"}},
    };
    for (const KeyCase& c : cases) {
        fmc.calls.clear();
        link->wholeChunk(c.text);
        EXPECT_EQ(fmc.calls, c.calls) << c.text.size() << " bytes: " << c.text.c_str();
    }

    fmc.calls.clear();
    // Typed characters also reach the real scratchpad, so those left by the table must go before
    // its content is compared.
    fmc.clearScratchpad();
    link->wholeChunk(keys512);
    // All 72 keys are handed over although the scratchpad keeps only 49 characters. The trailing
    // "btnA_rsk" has no digit and adds no call.
    EXPECT_EQ(fmc.calls, Calls(72, "type:2"));
    EXPECT_EQ(std::string(fmc.scratchpad), std::string(49, '2'));  // the scratchpad's width
}

// A receive may end inside a text: its bytes wait for the next chunk. Each case is a list of
// chunks, with the calls made after each.
TEST_F(AirbusKeys, TextsCutBetweenChunksAreJoined) {
    using namespace std::string_literals;
    std::string padded(337, 'x');
    // The two lists run in parallel: after[i] holds just the calls that chunk i adds, so both need
    // the same length.
    const struct {
        std::vector<std::string> chunks;
        std::vector<Calls> after;
    } cases[] = {
        {{"btnA_cl", "ear\0"s}, {{}, {"clear"}}},
        {{"btnA_", "ls", "k3\0btnA_Q"s}, {{}, {}, {"select:2"}}},
        {{"btnA_A\0btnA_"s, "B\0"s}, {{"type:A"}, {"type:B"}}},
        // A dropped 337-byte chunk takes the held part with it: "btnA_" + "1" is no key sent.
        {{"btnA_", padded, "1\0"s}, {{}, {}, {}}},
        {{"btnA_", padded, "btnA_Z\0"s}, {{}, {}, {"type:Z"}}},
    };
    for (const auto& c : cases) {
        fmc.calls.clear();
        Calls expected;
        for (std::size_t i = 0; i < c.chunks.size(); ++i) {
            // Uses onChunk alone: wholeChunk would run the timeout after each piece and hand over
            // the half text before its rest arrives.
            link->onChunk(c.chunks[i].data(), c.chunks[i].size());
            expected.insert(expected.end(), c.after[i].begin(), c.after[i].end());
            EXPECT_EQ(fmc.calls, expected) << c.chunks[0] << ", chunk " << i;
        }
        link->onHeldTimeout();  // clears what a case leaves held (the Q above)
    }
    // Still the calls of the last case. Its final chunk ended with a NUL, so the timeout after it
    // had nothing to hand over.
    EXPECT_EQ(fmc.calls, (Calls{"type:Z"}));
    EXPECT_FALSE(link->holdingText());
}

class BoeingKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fmc.valid());
        link = std::make_unique<Probe<serverlink::BoeingSocket>>(linktest::deadPort());
    }
    // As in the Airbus fixture, the link's thread ends before the slot and the FMC go.
    void TearDown() override { link.reset(); }

    RecordingBoeing fmc;
    ActiveFmc active{&fmc};
    std::unique_ptr<Probe<serverlink::BoeingSocket>> link;
};

TEST_F(BoeingKeys, KeysOfAChunkReachTheFmcInOrder) {
    // In the last row the count of 26 takes in the literal's own terminator (7 + 9 + 10), so
    // "btnB_next" is a finished text as well.
    const KeyCase cases[] = {
        {"btnB_del", {"del"}},
        {"btnB_initref", {"initref"}},
        {"btnB_INIT", {}},
        {"btnA_1", {}},
        {std::string("btnB_A\0btnB_del\0btnB_next", 26), {"type:A", "del", "next"}},
    };
    for (const KeyCase& c : cases) {
        fmc.calls.clear();
        link->wholeChunk(c.text);
        EXPECT_EQ(fmc.calls, c.calls) << c.text;
    }
}

// The held "btnB_" and the "1" after a dropped chunk were sent apart: no key 1.
TEST_F(BoeingKeys, ADroppedChunkDropsTheHeldPart) {
    using namespace std::string_literals;
    const std::string padded(337, 'x');
    // "btnB_" is held, the 337 bytes are dropped together with it, and the "1" then stands alone
    // as a text that is no key. "btnB_2" in the same chunk must still get through.
    for (const std::string& chunk : {"btnB_"s, padded, "1\0btnB_2\0"s}) {
        link->onChunk(chunk.data(), chunk.size());
    }
    EXPECT_EQ(fmc.calls, (Calls{"type:2"}));
    EXPECT_FALSE(link->holdingText());
}

}  // namespace
