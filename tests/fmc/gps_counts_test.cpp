// Counts the GPS module reports bound loops: a module reporting ten million runways,
// frequencies, matches or waypoints must not make one update read them all.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "gauge/log.h"
#include "nav/records.h"
#include "tests/fmc/world_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/stand_in.h"

namespace {

// Feeds the FMC a GPS model that claims ten million entries for every list and measures how far
// the reading loops go. Reading an entry starts with writing its index to a selector property, so
// the number of writes per selector equals the number of entries visited. An airport request, an
// ident search and a plan sync each run against the model, and their write counts are compared
// with the limits in nav. The captured log must also name the reported count and the limit, once.
constexpr double kHuge = 1.0e7;

// Reports huge counts and counts the index writes that select each entry read.
class HugeCounts : public testsupport::FakeGpsModel {
  public:
    HugeCounts() {
        for (const char* selector :
             {"WaypointAirportCurrentRunway", "WaypointAirportCurrentFrequency",
              "IcaoSearchMatchedIcao", "FlightPlanWaypointIndex"}) {
            numbers()[selector] = 0.0;
        }
        strings()["WaypointAirportIdent"] = "KBIG";
        strings()["WaypointAirportRunwayDesignation"] = "";  // no end: every runway is skipped
        numbers()["WaypointAirportRunwaysNumber"] = kHuge;
        numbers()["WaypointAirportFrequenciesNumber"] = kHuge;
        numbers()["WaypointAirportFrequencyType"] = 1.0;
        strings()["WaypointAirportFrequencyName"] = "Big Tower";
        numbers()["IcaoSearchMatchedIcaosNumber"] = kHuge;
        strings()["IcaoSearchCurrentIcao"] = "VK1    BIG";  // the same key every time
        numbers()["FlightPlanWaypointsNumber"] = kHuge;
        // The plan has to be active, because the sync copies no waypoints from an inactive one.
        numbers()["FlightPlanIsActiveFlightPlan"] = 1.0;
        strings()["FlightPlanWaypointIdent"] = "WPT";
    }
    // Counts the write under the property's name, then passes it on so that the selection still
    // takes effect. An id without a name is forwarded uncounted.
    void writeNumber(int32_t id, double value) override {
        const char* name = propertyName(id);
        if (name != nullptr) {
            ++writes[name];
        }
        FakeGpsModel::writeNumber(id, value);
    }
    std::map<std::string, int> writes;
};

class GpsCounts : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(installed.ok());
        look = std::make_unique<fmctest::TestLook>();
        ASSERT_NE(look->gpsBridge, nullptr);
        // The limit messages are looked for in the log, so logging must be on before a test makes
        // its first request. The flag is global, which is why TearDown() switches it off again.
        gauge::debugLogging = true;
    }
    void TearDown() override { gauge::debugLogging = false; }

    // A property that was never written yields 0, because the map's operator[] creates the missing
    // entry.
    int writes(const char* property) { return model->writes[property]; }
    static int occurrences(const std::string& log, const std::string& text) {
        int n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++n;
        }
        return n;
    }

    // Ownership passes to the unique_ptr handed to installed; this pointer only keeps the derived
    // type within reach and must not be deleted. It has to be declared before installed, whose
    // initialiser uses it.
    HugeCounts* model = new HugeCounts;
    testsupport::InstalledSimulator installed{std::unique_ptr<testsupport::FakeGpsModel>(model)};
    std::unique_ptr<fmctest::TestLook> look;
    testsupport::LogCapture log_{gauge::setLogSink};
};

TEST_F(GpsCounts, AnAirportReadsAtMostItsRecordsWorth) {
    look->gpsBridge->requestAirport("KBIG");
    look->gpsBridge->pollRequest();
    std::string log = log_.take();
    ASSERT_TRUE(look->gpsBridge->requestComplete());
    EXPECT_EQ(writes("WaypointAirportCurrentRunway"), nav::kMaxRunways);
    // The frequency selector is expected to be written for both limits together: 100 frequencies
    // plus 50 for the runways, 150 in all.
    EXPECT_EQ(writes("WaypointAirportCurrentFrequency"), nav::kMaxFrequencies + nav::kMaxRunways);
    const nav::AirportInfo& a = look->gpsBridge->requestedAirport;
    // No runway is kept although 50 were visited. The limit therefore has to count entries read,
    // not entries stored, or skipped ones would let the loop run on.
    EXPECT_EQ(a.runwayCount, 0);
    EXPECT_EQ(a.frequencyCount, nav::kMaxFrequencies);
    EXPECT_EQ(occurrences(log, "10000000 runways reported: only the first 50 are read"), 1) << log;
    EXPECT_EQ(occurrences(log, "10000000 frequencies reported: only the first 100 are read"), 1);
}

TEST_F(GpsCounts, ASearchReadsAtMostTheCandidateList) {
    look->searchIdent("BIG", "VNW", 8);
    std::string log = log_.take();
    // The bound is on matches read. Since every match repeats the same key, the list never fills
    // up, and a loop waiting for a full list would go through all ten million.
    EXPECT_EQ(writes("IcaoSearchMatchedIcao"), nav::kMaxCandidates);
    EXPECT_EQ(look->candidateCount, 1) << "one key, reported again and again";
    EXPECT_EQ(occurrences(log, "10000000 matches reported: only the first 100 are read"), 1)
        << log.substr(0, 2000);
}

TEST_F(GpsCounts, ThePlanMirrorsAtMostAThousandWaypointsAndSaysSoOnce) {
    // Called directly, so the half-second limit of update() does not apply and both calls really
    // sync. Each reads 1000 waypoints, giving 2000 index writes, while the message appears only
    // for the first.
    look->syncFlightPlan();
    look->syncFlightPlan();
    std::string log = log_.take();
    EXPECT_EQ(look->planCount, nav::kMaxPlanWaypoints);
    EXPECT_TRUE(look->planActive);
    EXPECT_EQ(writes("FlightPlanWaypointIndex"), 2 * static_cast<int>(nav::kMaxPlanWaypoints));
    EXPECT_EQ(occurrences(log, "10000000 flight plan waypoints reported: only the first 1000"), 1)
        << log.substr(0, 2000);

    // A plan within the limit is read whole.
    model->numbers()["FlightPlanWaypointsNumber"] = 12.0;
    look->syncFlightPlan();
    EXPECT_EQ(look->planCount, 12u);
}

}  // namespace
