// The simulator stand-in, seen through the module's own calls into the function table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "gauge/simulator.h"
#include "sim/gps/gps_stand_in.h"
#include "sim/simulator.h"

namespace {

// A GPS model with two properties, recording what reaches it.
class RecordingModel : public sim::GpsModel {
  public:
    // An unknown name sets the id to -1 as well as returning false, which the test of the GPS
    // objects relies on.
    bool propertyId(const char* name, int32_t& id) override {
        id = std::strcmp(name, "FlightPlanWaypointsNumber") == 0 ? 1
             : std::strcmp(name, "WaypointIdent") == 0           ? 2
                                                                 : -1;
        return id >= 0;
    }
    const char* propertyName(int32_t id) override {
        return id == 1 ? "FlightPlanWaypointsNumber" : id == 2 ? "WaypointIdent" : nullptr;
    }
    // Unknown ids still write the output, 0 here and null for text, so a caller's old value never
    // survives a read.
    void readNumber(int32_t id, double& out) override { out = id == 1 ? number : 0.0; }
    void readText(int32_t id, const char*& out) override { out = id == 2 ? text.c_str() : nullptr; }
    // Writes to any id but 1 are dropped, so a test can check that an unknown property leaves the
    // number alone.
    void writeNumber(int32_t id, double value) override {
        if (id == 1) {
            number = value;
        }
    }
    void writeText(int32_t id, const char* value) override {
        if (id == 2) {
            text = value;
        }
    }
    // Keeps a copy of the state, so a test can inspect the last frame after the call has returned.
    void update(const sim::AircraftState& aircraft) override {
        updates++;
        last = aircraft;
    }
    // Due north at the speed while `moving`; standing still otherwise (no leg to fly).
    void flyActiveLeg(sim::AircraftState& aircraft, double seconds, double speedKt) override {
        if (moving) {
            // Knots times hours gives nautical miles, and 60 of them make a degree of latitude:
            // 300 kt for 360 s is 30 NM, or 0.5 degrees.
            aircraft.latitude += speedKt * seconds / 3600.0 / 60.0;
        }
    }

    bool moving = false;
    double number = 3.0;
    std::string text = "SEA";
    int updates = 0;
    sim::AircraftState last;
};

// Gives each test its own simulator, already installed, around a recording model. Installing is
// asserted in SetUp because gtest's fatal assertions cannot be used in a constructor, and a
// failure there skips the test body.
class SimulatorTest : public ::testing::Test {
  protected:
    SimulatorTest() {
        auto owned = std::make_unique<RecordingModel>();
        // The plain pointer has to be taken before the move, which leaves the unique_ptr empty.
        model = owned.get();
        simulator = std::make_unique<sim::Simulator>(std::move(owned));
    }
    void SetUp() override { ASSERT_TRUE(simulator->install()); }

    // Borrowed: the simulator owns the model, so the pointer is good only while the simulator
    // lives.
    RecordingModel* model;
    std::unique_ptr<sim::Simulator> simulator;
};

// Values go in through the simulator's setters in everyday units and come out through the module's
// reads in the units of its variables.
TEST_F(SimulatorTest, ModuleVariablesInTheSimulatorsUnits) {
    sim::Simulator& s = *simulator;
    s.setSimTime(1234.5);
    s.setPosition(47.4498, -122.3118);
    s.setNavFrequencyBcd(1, 0x1330);
    s.setNavFrequencyBcd(2, 0x0810);
    s.setVorCourse(1, 123.0);
    s.setVorCourse(2, 321.0);
    s.setAdf1Frequency(1345.5);
    s.setVorIdent(1, "SEA");
    s.setVorIdent(2, nullptr);
    s.setMagneticVariation(-15.5);
    s.setModuleVar60(1);

    EXPECT_EQ(gauge::readVarNumber(gauge::kSimulationTime), 1234.5);
    // Latitude is a distance, with 40007000 units to 360 degrees: 47.4498 degrees reads as about
    // 5273123.
    EXPECT_DOUBLE_EQ(gauge::readVarNumber(gauge::kPlaneLatitude), 47.4498 * 40007000.0 / 360.0);
    EXPECT_DOUBLE_EQ(gauge::readVarNumber(gauge::kPlaneLongitude),
                     -122.3118 / (360.0 * 3.552713678800501e-15));
    EXPECT_NEAR(gauge::readVarNumber(gauge::kPlaneLatitude) * 360.0 / 40007000.0, 47.4498, 1e-9);
    EXPECT_EQ(gauge::readVarInteger(gauge::kNav1Frequency), 0x1330);
    EXPECT_EQ(gauge::readVarInteger(gauge::kNav2Frequency), 0x0810);
    EXPECT_EQ(gauge::readVarNumber(gauge::kVor1Course), 123.0);
    EXPECT_EQ(gauge::readVarNumber(gauge::kVor2Course), 321.0);
    // A frequency of 1345.5 is split over two BCD variables. The first holds the hundreds, tens
    // and ones, 0x345; the extended one holds the thousands digit on top and the tenths at the
    // bottom, 0x105.
    EXPECT_EQ(gauge::readVarInteger(gauge::kAdf1Frequency), 0x345);
    EXPECT_EQ(gauge::readVarInteger(gauge::kAdf1ExtendedFrequency), 0x105);
    EXPECT_STREQ(gauge::readVarText(gauge::kVor1Ident), "SEA");
    // An ident set to null reads back as a null pointer, not as an empty string.
    EXPECT_EQ(gauge::readVarText(gauge::kVor2Ident), nullptr);
    EXPECT_EQ(gauge::readVarNumber(gauge::kMagneticVariation), -15.5);
    EXPECT_EQ(gauge::readVarInteger(gauge::kModuleVar60), 1);
    // An integer read as a number is still non-zero, and zero stays zero.
    EXPECT_NE(gauge::readVarNumber(gauge::kModuleVar60), 0.0);
    s.setModuleVar60(0);
    EXPECT_EQ(gauge::readVarNumber(gauge::kModuleVar60), 0.0);
    // A token that names no variable reads as zero.
    EXPECT_EQ(gauge::readVarNumber(9999), 0.0);
    // The time was read once above, and lookups are counted for each token separately.
    EXPECT_EQ(s.lookupCount(gauge::kSimulationTime), 1u);
}

// Sends key events as the module does and reads the radios back. The cases share one simulator and
// run in order, so the cases named "kept" expect the value left by an earlier one.
TEST_F(SimulatorTest, KeyEventsAreRecordedAndTuneTheRadios) {
    sim::Simulator& s = *simulator;
    struct Case {
        const char* what;
        uint32_t event;
        uint32_t value;
        uint32_t token;  // module variable to read back, or 0 for ADF 2
        double expected;
    };
    // The frequency events carry BCD. For ADF 1 the low event 0x3505 is 350.5, read back as 0x350
    // and 0x005, while the high event 0x0005 stands for 1000.5, so the extended variable becomes
    // 0x105. For ADF 2 the last four of eight digits are decimals: 0x03505000 is 350.5. A digit
    // such as A or F is not decimal, and the radio keeps its frequency.
    const Case cases[] = {
        {"NAV 1 113.30", gauge::kNav1RadioSet, 0x1330, gauge::kNav1Frequency, 0x1330},
        {"NAV 2 108.10", gauge::kNav2RadioSet, 0x0810, gauge::kNav2Frequency, 0x0810},
        {"NAV 1 bad digit kept", gauge::kNav1RadioSet, 0x1A30, gauge::kNav1Frequency, 0x1330},
        {"VOR 1 course", gauge::kVor1Set, 275, gauge::kVor1Course, 275},
        {"VOR 2 course", gauge::kVor2Set, 90, gauge::kVor2Course, 90},
        {"ADF 1 350.5 digits", gauge::kAdfSetLow, 0x3505, gauge::kAdf1Frequency, 0x350},
        {"ADF 1 350.5 tenths", gauge::kAdfSetLow, 0x3505, gauge::kAdf1ExtendedFrequency, 0x005},
        {"ADF 1 1000.5 thousands", gauge::kAdfSetHigh, 0x0005, gauge::kAdf1ExtendedFrequency,
         0x105},
        {"ADF 1 1000.5 digits", gauge::kAdfSetHigh, 0x0005, gauge::kAdf1Frequency, 0x000},
        {"ADF 2 350.5", gauge::kAdf2CompleteSet, 0x03505000, 0, 350.5},
        {"ADF 2 1750.0", gauge::kAdf2CompleteSet, 0x17500000, 0, 1750.0},
        {"ADF 2 bad digit kept", gauge::kAdf2CompleteSet, 0x0350F000, 0, 1750.0},
    };
    for (const Case& c : cases) {
        gauge::triggerKeyEvent(c.event, c.value);
        // Courses are read as numbers and the frequencies as BCD integers, while ADF 2 has no
        // token here and is read as an aircraft variable in kHz.
        double got = c.token == 0 ? gauge::aircraftVar("ADF ACTIVE FREQUENCY", "khz", 2)
                     : (c.token == gauge::kVor1Course || c.token == gauge::kVor2Course)
                         ? gauge::readVarNumber(c.token)
                         : gauge::readVarInteger(c.token);
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // Events are recorded even when the radio refuses their value, so the list lines up with the
    // cases one to one.
    auto keys = s.keyEvents();
    // Has to stop the test on a mismatch, since the loop indexes the cases by the position of the
    // event.
    ASSERT_EQ(keys.size(), std::size(cases));
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].id, cases[i].event);
        EXPECT_EQ(keys[i].value, cases[i].value);
    }
    // The last ADF 1 event was the high one with 0x0005, hence 1000.5.
    EXPECT_DOUBLE_EQ(s.adf1Frequency(), 1000.5);
    s.clearKeyEvents();
    EXPECT_EQ(s.keyEventCount(), 0u);
}

// Registering a name again returns the id it already has, and a different name gets a different
// one.
TEST_F(SimulatorTest, NamedVariablesRegisterSetAndReadBack) {
    sim::Simulator& s = *simulator;
    int32_t presence = gauge::registerNamedVariable("TAVISK_PRESENCE");
    EXPECT_GE(presence, 0);
    EXPECT_EQ(gauge::registerNamedVariable("TAVISK_PRESENCE"), presence);
    EXPECT_NE(gauge::registerNamedVariable("TAVISK_DEP_RWY_NUMBER"), presence);

    // The value is beyond a signed 32-bit integer but exact in a double, so the equality checks
    // show that it is not narrowed on the way.
    gauge::setNamedVariable("TAVISK_PRESENCE", 3735928559.0);
    double value = 0.0;
    ASSERT_TRUE(s.namedVariable("TAVISK_PRESENCE", value));
    EXPECT_EQ(value, 3735928559.0);
    EXPECT_EQ(gauge::getNamedVariable("TAVISK_PRESENCE"), 3735928559.0);

    // Another gauge's variable, set on the simulator's side.
    s.setNamedVariable("OTHER_GAUGE_VALUE", 42.0);
    EXPECT_EQ(gauge::getNamedVariable("OTHER_GAUGE_VALUE"), 42.0);
    // Asking for an unknown name reports false and does not register it.
    EXPECT_FALSE(s.namedVariable("NEVER_REGISTERED", value));

    // A name of exactly kNameSize characters is already too long; like an empty or null name it is
    // answered with -1.
    std::string tooLong(sim::Simulator::kNameSize, 'N');
    EXPECT_EQ(gauge::registerNamedVariable(tooLong.c_str()), -1);
    EXPECT_EQ(gauge::registerNamedVariable(""), -1);
    EXPECT_EQ(gauge::registerNamedVariable(nullptr), -1);

    // The table is bounded: past its size registration fails, existing names still work.
    for (size_t i = s.namedVariableCount(); i < sim::Simulator::kMaxNamedVariables; ++i) {
        // The count at the start is the first free place, so the loop fills exactly what is left,
        // and the index makes each name new.
        EXPECT_GE(gauge::registerNamedVariable(("FILL_" + std::to_string(i)).c_str()), 0);
    }
    EXPECT_EQ(gauge::registerNamedVariable("ONE_TOO_MANY"), -1);
    EXPECT_EQ(gauge::registerNamedVariable("TAVISK_PRESENCE"), presence);
}

// A lookup gives back the very address published, not a copy. The whole name has to match, so a
// prefix finds nothing, and publishing null withdraws the block.
TEST_F(SimulatorTest, PublishedBlocksAreFoundByName) {
    int block[32] = {};
    EXPECT_EQ(gauge::lookupNamedPointer("NUXA_SHARED_DATA"), nullptr);
    simulator->publish("NUXA_SHARED_DATA", block);
    EXPECT_EQ(gauge::lookupNamedPointer("NUXA_SHARED_DATA"), block);
    EXPECT_EQ(gauge::lookupNamedPointer("NUXA_SHARED"), nullptr);
    simulator->publish("NUXA_SHARED_DATA", nullptr);
    EXPECT_EQ(gauge::lookupNamedPointer("NUXA_SHARED_DATA"), nullptr);
}

// Tells two kinds of missing ident apart: a known expression without a station gives an empty
// string, an expression that is not supported gives null.
TEST_F(SimulatorTest, CalculatorCodeGivesTheAdfIdents) {
    simulator->setAdfIdent(1, "ABC");
    EXPECT_STREQ(gauge::calculatorText("(A:ADF IDENT:1, string)"), "ABC");
    EXPECT_STREQ(gauge::calculatorText("(A:ADF IDENT:2, string)"), "");  // no station
    simulator->setAdfIdent(2, "OVERLONGIDENTIFIERTEXT");
    // An ident that is too long is cut, leaving one place of kIdentSize for the terminator.
    EXPECT_EQ(std::strlen(gauge::calculatorText("(A:ADF IDENT:2, string)")),
              sim::Simulator::kIdentSize - 1);
    EXPECT_EQ(gauge::calculatorText("(A:ADF IDENT:3, string)"), nullptr);
    EXPECT_EQ(gauge::calculatorText("(A:NAV IDENT:1, string)"), nullptr);
}

// The unit takes part in the answer: the fuel weight is converted from pounds to kilograms on
// request. A unit that is unknown or does not suit the variable gives 0, as an unknown variable
// does.
TEST_F(SimulatorTest, AircraftVariablesByEnum) {
    simulator->setTotalWeight(140000.0);
    simulator->setFuelWeight(30000.0);
    simulator->setAdf2Frequency(415.0);
    EXPECT_EQ(gauge::aircraftVar("TOTAL WEIGHT", "Pound", 0), 140000.0);
    EXPECT_EQ(gauge::aircraftVar("FUEL TOTAL QUANTITY WEIGHT", "Pound", 0), 30000.0);
    EXPECT_DOUBLE_EQ(gauge::aircraftVar("FUEL TOTAL QUANTITY WEIGHT", "kilograms", 0),
                     30000.0 * 0.45359237);
    EXPECT_EQ(gauge::aircraftVar("ADF ACTIVE FREQUENCY", "khz", 2), 415.0);
    EXPECT_EQ(gauge::aircraftVar("ADF ACTIVE FREQUENCY", "Pound", 2), 0.0);
    EXPECT_EQ(gauge::aircraftVar("TOTAL WEIGHT", "furlongs", 0), 0.0);
    EXPECT_EQ(gauge::aircraftVar("NO SUCH VARIABLE", "Pound", 0), 0.0);
}

// Follows one fuel load through several legs; each step starts from the weights the one before it
// left.
TEST_F(SimulatorTest, FlyingBurnsFuelAndTheWeightFallsWithIt) {
    simulator->setTotalWeight(150000.0);
    simulator->setFuelWeight(30000.0);
    // The model is not moving yet, so the call changes neither position nor fuel.
    simulator->flyActiveLeg(360.0, 300.0);
    EXPECT_EQ(simulator->latitude(), 0.0) << "no leg flown, nothing burnt";
    EXPECT_EQ(simulator->fuelWeightPounds(), 30000.0);

    model->moving = true;
    simulator->flyActiveLeg(360.0, 300.0);  // 30 NM: a tenth of an hour at 5000 lb/h
    EXPECT_DOUBLE_EQ(simulator->fuelWeightPounds(), 29500.0);
    EXPECT_DOUBLE_EQ(gauge::aircraftVar("FUEL TOTAL QUANTITY WEIGHT", "Pound", 0), 29500.0);
    // The total falls by the same 500 lb as the fuel, from 150000 to 149500.
    EXPECT_DOUBLE_EQ(gauge::aircraftVar("TOTAL WEIGHT", "Pound", 0), 149500.0);

    // A paused simulator flies no leg, so the fuel stays where it was.
    simulator->setPaused(true);
    simulator->flyActiveLeg(360.0, 300.0);
    EXPECT_DOUBLE_EQ(simulator->fuelWeightPounds(), 29500.0);
    simulator->setPaused(false);

    // Twice the speed, twice the fuel for the same time.
    simulator->flyActiveLeg(360.0, 600.0);
    // 600 kt for 360 s burns 1000 lb: the fuel goes from 29500 to 28500 and the total from 149500
    // to 148500.
    EXPECT_DOUBLE_EQ(simulator->fuelWeightPounds(), 28500.0);

    // The tanks run dry: the weight falls by what was left, no further.
    simulator->setFuelWeight(100.0);
    simulator->flyActiveLeg(3600.0, 300.0);
    EXPECT_EQ(simulator->fuelWeightPounds(), 0.0);
    EXPECT_DOUBLE_EQ(simulator->totalWeightPounds(), 148400.0);
    simulator->flyActiveLeg(3600.0, 300.0);
    EXPECT_DOUBLE_EQ(simulator->totalWeightPounds(), 148400.0);
}

// Variables set by the module and by the simulator share one list. A fresh simulator starts with
// none, so exactly these three are expected.
TEST_F(SimulatorTest, NamedVariablesAreListedInTheOrderRegistered) {
    gauge::setNamedVariable("TAVISK_PRESENCE", 1.5);
    gauge::setNamedVariable("TAVISK_ARR_RWY_ORIENTATION", 98.6);
    simulator->setNamedVariable("OTHER_GAUGE_VALUE", -2.0);
    auto listed = simulator->namedVariables();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], std::make_pair(std::string("TAVISK_PRESENCE"), 1.5));
    EXPECT_EQ(listed[1], std::make_pair(std::string("TAVISK_ARR_RWY_ORIENTATION"), 98.6));
    EXPECT_EQ(listed[2], std::make_pair(std::string("OTHER_GAUGE_VALUE"), -2.0));
}

// Walks the path the module takes to the GPS: the panel object turns names into ids, the aircraft
// object hands out an access object, and reads and writes through that end in the model.
TEST_F(SimulatorTest, GpsObjectsReachTheModel) {
    gauge::PanelCCallback* directory = gauge::gpsPanelCallback();
    gauge::AircraftCCallback* aircraft = gauge::gpsAircraftCallback();
    ASSERT_NE(directory, nullptr);
    ASSERT_NE(aircraft, nullptr);

    int32_t id = 0;
    // The callback answers 1 or 0 for found or not, while the id comes from the model, -1 for an
    // unknown name.
    EXPECT_EQ(directory->ConvertStringToProperty("WaypointIdent", &id), 1);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(directory->ConvertStringToProperty("NoSuchProperty", &id), 0);
    EXPECT_EQ(id, -1);
    const char* name = nullptr;
    EXPECT_EQ(directory->ConvertPropertyToString(1, &name), 1);
    EXPECT_STREQ(name, "FlightPlanWaypointsNumber");

    // Creating the access object takes a reference, which has to be given back with Release; the
    // count returns to 0 below.
    gauge::GaugeCCallback* access = aircraft->CreateGaugeCCallback();
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(simulator->gpsReferences(), 1);
    double number = -1.0;
    access->GetPropertyValue(1, &number);
    EXPECT_EQ(number, 3.0);
    access->SetPropertyValue(1, 7.0);
    EXPECT_EQ(model->number, 7.0);
    const char* text = nullptr;
    access->GetPropertyValue(2, &text);
    EXPECT_STREQ(text, "SEA");
    access->SetPropertyValue(2, "KBFI");
    EXPECT_EQ(model->text, "KBFI");

    // Unknown properties read as 0 / null and ignore writes.
    number = -1.0;
    EXPECT_EQ(access->GetPropertyValue(99, &number), 0);
    EXPECT_EQ(number, 0.0);
    // Starts as a non-null pointer so that the null written by the read can be seen.
    text = "x";
    access->GetPropertyValue(99, &text);
    EXPECT_EQ(text, nullptr);
    access->SetPropertyValue(99, 5.0);
    EXPECT_EQ(model->number, 7.0);

    access->Release();
    EXPECT_EQ(simulator->gpsReferences(), 0);

    // Only "fs9gps" is there, and only while the GPS module is.
    gauge::FunctionTable* t = gauge::functionTable();
    // The whole name has to match: one that only begins with "fs9gps" gets null.
    EXPECT_EQ(t->panel_get_registered_c_callback("fs9gps_other"), nullptr);
    EXPECT_EQ(t->panel_get_aircraft_c_callback("other"), nullptr);
    simulator->setGpsAvailable(false);
    EXPECT_EQ(gauge::gpsPanelCallback(), nullptr);
    EXPECT_EQ(gauge::gpsAircraftCallback(), nullptr);
}

// Each advance of the time passes the aircraft's current state to the model once.
TEST_F(SimulatorTest, EachFrameUpdatesTheModelWithTheAircraft) {
    simulator->setPosition(10.0, 20.0);
    simulator->advanceTime(0.5);
    simulator->advanceTime(0.5);
    EXPECT_EQ(model->updates, 2);
    EXPECT_EQ(model->last.latitude, 10.0);
    EXPECT_EQ(model->last.longitude, 20.0);
    // The model already sees 1.0 after the second frame, so the clock moves before the update.
    // Half seconds are exact in binary, which allows the plain comparison.
    EXPECT_EQ(model->last.simTime, 1.0);

    // Paused: frames go on, the clock does not.
    simulator->setPaused(true);
    simulator->advanceTime(0.5);
    EXPECT_EQ(model->updates, 3);
    EXPECT_EQ(simulator->simTime(), 1.0);
    EXPECT_EQ(gauge::readVarNumber(gauge::kSimulationTime), 1.0);
}

TEST(SimulatorInstall, TableGoesIntoTheFunctionTableEntry) {
    gauge::ImportTableRecord record{{gauge::kFunctionTableId, nullptr}, {0, nullptr}};
    // An entry with another id is refused and its pointer left null.
    gauge::ImportTableRecord wrong{{0x10, nullptr}, {0, nullptr}};
    {
        // The inner scope ends the simulator's life while both records are still there to be
        // inspected.
        sim::Simulator s;
        EXPECT_FALSE(s.install(wrong));
        EXPECT_EQ(wrong.functions.pointer, nullptr);
        ASSERT_TRUE(s.install(record));
        EXPECT_EQ(record.functions.pointer, s.functionTable());
        EXPECT_EQ(sim::Simulator::current(), &s);
        EXPECT_EQ(s.functionTable()->moduleId, gauge::kModuleId);
    }
    // Gone with the simulator: the entry is cleared and the module's calls answer nothing.
    EXPECT_EQ(record.functions.pointer, nullptr);
    EXPECT_EQ(sim::Simulator::current(), nullptr);
    EXPECT_EQ(gauge::readVarNumber(gauge::kSimulationTime), 0.0);
    // With no simulator installed the event has nowhere to go, and the call must simply return.
    gauge::triggerKeyEvent(gauge::kNav1RadioSet, 0x1330);
    EXPECT_EQ(gauge::gpsPanelCallback(), nullptr);
}

// The digit count sets the width, so the leading zero of 0x01139000 is allowed: it decodes to
// 1139000 and encodes back to the same eight digits. The positions are turned into variable units
// and back, with a southern latitude to cover the sign.
TEST(SimulatorBcd, RoundTripsAndRejectsBadDigits) {
    uint32_t out = 0;
    EXPECT_TRUE(sim::decodeBcd(0x01139000, 8, out));
    EXPECT_EQ(out, 1139000u);
    EXPECT_EQ(sim::encodeBcd(1139000, 8), 0x01139000u);
    EXPECT_FALSE(sim::decodeBcd(0x1A, 2, out));
    EXPECT_DOUBLE_EQ(sim::latitudeFromVar(sim::latitudeToVar(-33.9)), -33.9);
    EXPECT_DOUBLE_EQ(sim::longitudeFromVar(sim::longitudeToVar(151.2)), 151.2);
}

// The host's radios: a receiver names the station on its frequency that is within reach.
TEST(SimulatorStations, TunedReceiversNameTheStationsInReach) {
    auto model = std::make_unique<sim::GpsStandIn>(sim::GpsStandIn::defaultDataFolder());
    // An empty error means that the data was loaded; otherwise the test stops here, as the
    // stations below come from it.
    ASSERT_EQ(model->databaseError(), "");
    sim::Simulator simulator(std::move(model));
    ASSERT_TRUE(simulator.install());
    simulator.setPosition(47.449, -122.309);  // KSEA
    // The leading 1 of the frequency is not in the BCD value, so 0x1680 is 116.80.
    gauge::triggerKeyEvent(gauge::kNav1RadioSet, 0x1680);
    EXPECT_EQ(simulator.vorIdent(1), nullptr) << "off: the tests name the stations";

    // Switching it on also names the radio that was tuned before.
    simulator.setStationsFromModel(true);
    EXPECT_STREQ(simulator.vorIdent(1), "SEA");
    gauge::triggerKeyEvent(gauge::kNav2RadioSet, 0x1340);
    EXPECT_STREQ(simulator.vorIdent(2), "OLM") << "named at once when tuned";
    EXPECT_STREQ(gauge::readVarText(gauge::kVor2Ident), "OLM");
    gauge::triggerKeyEvent(gauge::kNav2RadioSet, 0x1360);
    EXPECT_EQ(simulator.vorIdent(2), nullptr) << "113.60 is London's, out of reach";
    // The ADF events use different layouts: 0x3620 is 362.0 on ADF 1, and 0x03380000 is 338.0 on
    // ADF 2.
    gauge::triggerKeyEvent(gauge::kAdfSetLow, 0x3620);
    EXPECT_STREQ(simulator.adfIdent(1), "BF");
    gauge::triggerKeyEvent(gauge::kAdf2CompleteSet, 0x03380000);
    EXPECT_STREQ(simulator.adfIdent(2), "OL");
    EXPECT_STREQ(gauge::calculatorText("(A:ADF IDENT:2, string)"), "OL");

    // Flown to London: from the next whole second the stations are those in reach there.
    simulator.setPosition(51.47, -0.46);
    simulator.advanceTime(0.5);
    EXPECT_STREQ(simulator.vorIdent(1), "SEA") << "within the second";
    // The clock goes from 0.5 to 1.1 and so passes a whole second. NAV 1 loses SEA, and NAV 2,
    // still on 113.60, now names LON.
    simulator.advanceTime(0.6);
    EXPECT_EQ(simulator.vorIdent(1), nullptr);
    EXPECT_STREQ(simulator.vorIdent(2), "LON");
    EXPECT_EQ(simulator.adfIdent(1), nullptr);
    simulator.uninstall();
}

}  // namespace
