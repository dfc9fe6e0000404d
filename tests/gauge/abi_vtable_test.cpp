// Calls our declarations of the GPS module's C-callback interfaces through virtual tables laid
// out by hand in the simulator's slot order. An object built from the same declarations would
// agree with them whatever their order; these tables do not, so a slot out of place fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <typeinfo>

#include "gauge/gauge_api.h"

#if defined(_WIN32) && !defined(_WIN64)
// On 32-bit Windows a virtual call passes the object pointer in a register, which a plain function
// would not expect. The attribute gives the slot functions that same convention; on the other
// targets the pointer already arrives as an ordinary first argument.
#define SLOT_CC __attribute__((thiscall))
#else
#define SLOT_CC
#endif

namespace {

// What the last slot function saw.
struct Seen {
    // -1 means that no slot has run, since 0 is a real slot (AddRef).
    int slot = -1;
    int32_t id = 0;
    const char* text = nullptr;
    double number = 0.0;
    const void* pointer = nullptr;
} seen;

// The test compares this pointer itself, not the characters, so the very address the slot wrote
// has to come back.
const char* const kTextAnswer = "from the text slot";
// Its address stands in for every object a slot returns. The tests only compare that address and
// never call through it.
char marker;

// Wipes the whole record first, so text or a number left by an earlier call cannot satisfy a later
// check. Slot functions must therefore set their extra fields after calling this, not before.
void record(int slot, int32_t id = 0) {
    seen = Seen{};
    seen.slot = slot;
    seen.id = id;
}

// Slot functions: the object pointer first, as the compiler passes it to a virtual call.
uint32_t SLOT_CC addRef(void*) {
    record(0);
    return 100;
}
// Has the same signature as addRef, so a swap of the two would still call cleanly. The slot number
// and the answer, 101 against 100, tell them apart.
uint32_t SLOT_CC release(void*) {
    record(1);
    return 101;
}
void* SLOT_CC queryInterface(void*, const char* name) {
    record(2);
    seen.text = name;
    return &marker;
}

// Gauge-level object, slots 3-8.
void SLOT_CC gaugeUpdate(void*) {
    record(3);
}
// Differs from getNumber only in what the out pointer refers to. If the declarations had the two
// the other way round, the call would land in slot 5 and a double would be written over the
// caller's text pointer; the return value and the slot number both show which one ran.
int32_t SLOT_CC getText(void*, int32_t id, const char** text) {
    record(4, id);
    *text = kTextAnswer;
    return 4;
}
int32_t SLOT_CC getNumber(void*, int32_t id, double* value) {
    record(5, id);
    *value = 5.5;
    return 5;
}
int32_t SLOT_CC setText(void*, int32_t id, const char* text) {
    record(6, id);
    seen.text = text;
    return 6;
}
int32_t SLOT_CC setNumber(void*, int32_t id, double value) {
    record(7, id);
    seen.number = value;
    return 7;
}
void* SLOT_CC createDrawable(void*, int32_t id, const void* parameters) {
    record(8, id);
    seen.pointer = parameters;
    return &marker;
}

// Panel-level object, slots 3-7.
uint32_t SLOT_CC getVersion(void*) {
    // Slot numbers count within one table, so 3 here and 3 in gaugeUpdate are different functions.
    // Only the first three slots are common to all three objects.
    record(3);
    return 0x0900;
}
void* SLOT_CC createAircraft(void*, uint32_t id) {
    record(4, static_cast<int32_t>(id));
    return &marker;
}
// The id is an output here, so it is not recorded; the caller sees 77 arrive through the pointer,
// while the name it passed is kept in the record.
int32_t SLOT_CC stringToProperty(void*, const char* name, int32_t* id) {
    record(5);
    seen.text = name;
    *id = 77;
    return 5;
}
int32_t SLOT_CC propertyToString(void*, int32_t id, const char** name) {
    record(6, id);
    *name = "WaypointAirportIdent";
    return 6;
}
int32_t SLOT_CC propertyUnits(void*, int32_t id, int32_t* units) {
    record(7, id);
    *units = 12;
    return 7;
}

// Aircraft-level object, slots 3-4.
gauge::GaugeCCallback* SLOT_CC createGaugeCallback(void*) {
    record(3);
    return reinterpret_cast<gauge::GaugeCCallback*>(&marker);
}
void SLOT_CC aircraftUpdate(void*) {
    record(4);
}

// A virtual table as the compiler lays it out (offset to top, type, then the slots) and an
// object that is nothing but the pointer to its first slot.
template <size_t N>
struct HandTable {
    // Zero, because the interface sits at the very start of its object. This word and the type
    // pointer come before the slots, so their order and size must stay as they are.
    std::ptrdiff_t offsetToTop = 0;
    const std::type_info* type;
    void* slots[N];
};
// Holds no data of its own, so it is usable only while the table it points to is alive. Each check
// keeps both as locals of the same function.
struct HandObject {
    void* const* vtable;
};

// The object must point at the first slot and not at the start of the table: pointing at the start
// would make the offset word slot 0 and shift every call by two.
template <typename Interface, size_t N>
Interface* makeObject(HandTable<N>& table, HandObject& object) {
    object.vtable = table.slots;
    return reinterpret_cast<Interface*>(&object);
}

// Deducing the function type lets one helper take every signature, and the table then stores them
// all as plain pointers. The compiler no longer checks the signatures, so each function must match
// its slot by hand.
template <typename F>
void* slotOf(F* f) {
    return reinterpret_cast<void*>(f);
}

// The sanitizer's dynamic type check cannot follow a hand-made table.
#define NO_VPTR_CHECK __attribute__((no_sanitize("vptr")))

NO_VPTR_CHECK void checkGaugeLevelObjectPutsTextFormsBeforeNumberForms() {
    // Nine entries: the three common slots and the six of this interface. The position in this
    // list is the slot index, and it must agree with the number each function passes to record.
    HandTable<9> table{0,
                       &typeid(gauge::GaugeCCallback),
                       {slotOf(addRef), slotOf(release), slotOf(queryInterface),
                        slotOf(gaugeUpdate), slotOf(getText), slotOf(getNumber), slotOf(setText),
                        slotOf(setNumber), slotOf(createDrawable)}};
    HandObject object{};
    gauge::GaugeCCallback* access = makeObject<gauge::GaugeCCallback>(table, object);

    EXPECT_EQ(access->AddRef(), 100u);
    EXPECT_EQ(seen.slot, 0);
    EXPECT_EQ(access->Release(), 101u);
    EXPECT_EQ(seen.slot, 1);
    EXPECT_EQ(access->QueryInterface("IGaugeCCallback"), &marker);
    EXPECT_EQ(seen.slot, 2);
    EXPECT_STREQ(seen.text, "IGaugeCCallback");
    access->Update();
    EXPECT_EQ(seen.slot, 3);

    const char* text = nullptr;
    // The argument type picks the overload: a pointer to text must reach slot 4, and the pointer
    // to a double further down must reach slot 5.
    EXPECT_EQ(access->GetPropertyValue(41, &text), 4);
    EXPECT_EQ(seen.slot, 4);
    EXPECT_EQ(seen.id, 41);
    EXPECT_EQ(text, kTextAnswer);

    double number = 0.0;
    EXPECT_EQ(access->GetPropertyValue(42, &number), 5);
    EXPECT_EQ(seen.slot, 5);
    EXPECT_EQ(seen.id, 42);
    EXPECT_EQ(number, 5.5);

    EXPECT_EQ(access->SetPropertyValue(43, "KSEA"), 6);
    EXPECT_EQ(seen.slot, 6);
    EXPECT_EQ(seen.id, 43);
    EXPECT_STREQ(seen.text, "KSEA");

    // A double argument selects the number form in slot 7. 2.25 and 5.5 are exact in binary, so
    // plain equality is enough.
    EXPECT_EQ(access->SetPropertyValue(44, 2.25), 7);
    EXPECT_EQ(seen.slot, 7);
    EXPECT_EQ(seen.id, 44);
    EXPECT_EQ(seen.number, 2.25);

    int parameters = 0;
    EXPECT_EQ(access->CreateGaugeCDrawable(45, &parameters), &marker);
    EXPECT_EQ(seen.slot, 8);
    EXPECT_EQ(seen.id, 45);
    EXPECT_EQ(seen.pointer, &parameters);
}

NO_VPTR_CHECK void checkPanelLevelObjectIsThePropertyDirectory() {
    HandTable<8> table{0,
                       &typeid(gauge::PanelCCallback),
                       {slotOf(addRef), slotOf(release), slotOf(queryInterface), slotOf(getVersion),
                        slotOf(createAircraft), slotOf(stringToProperty), slotOf(propertyToString),
                        slotOf(propertyUnits)}};
    HandObject object{};
    gauge::PanelCCallback* panel = makeObject<gauge::PanelCCallback>(table, object);

    EXPECT_EQ(panel->AddRef(), 100u);
    EXPECT_EQ(seen.slot, 0);
    EXPECT_EQ(panel->Release(), 101u);
    EXPECT_EQ(seen.slot, 1);
    EXPECT_EQ(panel->QueryInterface("fs9gps"), &marker);
    EXPECT_EQ(seen.slot, 2);
    EXPECT_EQ(panel->GetVersion(), 0x0900u);
    EXPECT_EQ(seen.slot, 3);
    EXPECT_EQ(panel->CreateAircraftCCallback(9), &marker);
    EXPECT_EQ(seen.slot, 4);
    EXPECT_EQ(seen.id, 9);

    int32_t id = 0;
    // Three results are checked for one call: the return value 5, the name that went in and the id
    // 77 that came out. Together they show that the arguments arrived in the right order too.
    EXPECT_EQ(panel->ConvertStringToProperty("FlightPlanWaypointsNumber", &id), 5);
    EXPECT_EQ(seen.slot, 5);
    EXPECT_STREQ(seen.text, "FlightPlanWaypointsNumber");
    EXPECT_EQ(id, 77);

    const char* name = nullptr;
    EXPECT_EQ(panel->ConvertPropertyToString(77, &name), 6);
    EXPECT_EQ(seen.slot, 6);
    EXPECT_STREQ(name, "WaypointAirportIdent");

    int32_t units = 0;
    EXPECT_EQ(panel->GetPropertyUnits(77, &units), 7);
    EXPECT_EQ(seen.slot, 7);
    EXPECT_EQ(units, 12);
}

NO_VPTR_CHECK void checkAircraftLevelObjectCreatesThePropertyAccess() {
    HandTable<5> table{0,
                       &typeid(gauge::AircraftCCallback),
                       {slotOf(addRef), slotOf(release), slotOf(queryInterface),
                        slotOf(createGaugeCallback), slotOf(aircraftUpdate)}};
    HandObject object{};
    gauge::AircraftCCallback* aircraft = makeObject<gauge::AircraftCCallback>(table, object);

    EXPECT_EQ(aircraft->AddRef(), 100u);
    EXPECT_EQ(seen.slot, 0);
    EXPECT_EQ(aircraft->Release(), 101u);
    EXPECT_EQ(seen.slot, 1);
    EXPECT_EQ(aircraft->QueryInterface("x"), &marker);
    EXPECT_EQ(seen.slot, 2);
    // The returned pointer is only compared; calling through it would read the marker byte as a
    // table pointer.
    EXPECT_EQ(aircraft->CreateGaugeCCallback(), reinterpret_cast<gauge::GaugeCCallback*>(&marker));
    EXPECT_EQ(seen.slot, 3);
    aircraft->Update();
    EXPECT_EQ(seen.slot, 4);
}

// The calls sit in a plain function because the attribute that turns the type check off has to be
// on the function that makes them, and the test macro writes its own function header.
TEST(CCallbackSlots, GaugeLevelObjectPutsTextFormsBeforeNumberForms) {
    checkGaugeLevelObjectPutsTextFormsBeforeNumberForms();
}

TEST(CCallbackSlots, PanelLevelObjectIsThePropertyDirectory) {
    checkPanelLevelObjectIsThePropertyDirectory();
}

TEST(CCallbackSlots, AircraftLevelObjectCreatesThePropertyAccess) {
    checkAircraftLevelObjectCreatesThePropertyAccess();
}

}  // namespace
