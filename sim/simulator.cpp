/*
 * Answers the calls a gauge module makes through its import table, from one set of simulated
 * aircraft state. install points the module's record at a table of static functions, which reach
 * the current simulator through a process-wide pointer and take its lock before touching its
 * state. Key events change the radios, variable lookups read them back, and the GPS objects pass
 * property reads and writes to the GpsModel. The host moves the same state on with advanceTime,
 * runFrame and flyActiveLeg. The lock is a plain mutex, so code that runs with it held, the model
 * included, must not call the public accessors.
 */
#include "sim/simulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sim {

namespace {

// One degree of latitude is 40007000 / 360, about 111130.6 metres, so 45 degrees becomes 5000875.
constexpr double kMetresPerCircle = 40007000.0;
// A full circle is 2^48 units, so 90 degrees of longitude becomes 2^46.
constexpr double kLongitudeUnit = 360.0 * 3.552713678800501e-15;  // 360 x 2^-48 degrees
constexpr double kKilogramsPerPound = 0.45359237;

// Module-variable type codes of our records.
constexpr uint32_t kTypeNumber = 1;
constexpr uint32_t kTypeInteger = 2;
constexpr uint32_t kTypeText = 3;
constexpr uint32_t kTypePointer = 4;

// The table's functions receive no context argument, so this pointer is how they find their
// simulator. Installing another simulator replaces it.
std::atomic<Simulator*> installed{nullptr};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// A name from the module, bounded so a missing terminator cannot run away.
std::string_view boundedName(const char* name, size_t limit) {
    if (name == nullptr) {
        return {};
    }
    // Without a terminator in reach the view is exactly limit long, which is how callers recognise
    // a name that is too long.
    return std::string_view(name, strnlen(name, limit));
}

// Null or empty text leaves an empty ident, and longer text is cut to kIdentSize - 1 characters to
// leave room for the terminator.
void copyIdent(char (&dst)[Simulator::kIdentSize], const char* src) {
    size_t n = src == nullptr ? 0 : strnlen(src, Simulator::kIdentSize - 1);
    if (n > 0) {
        std::memcpy(dst, src, n);
    }
    dst[n] = '\0';
}

// Receivers are numbered 1 and 2 by callers but 0 and 1 in the arrays. Another number gives -1, on
// which setters do nothing and getters return zero or null.
int receiverIndex(int receiver) {
    return receiver == 1 || receiver == 2 ? receiver - 1 : -1;
}

}  // namespace

double latitudeToVar(double degrees) {
    return degrees * kMetresPerCircle / 360.0;
}
double longitudeToVar(double degrees) {
    return degrees / kLongitudeUnit;
}
double latitudeFromVar(double value) {
    return value * 360.0 / kMetresPerCircle;
}
double longitudeFromVar(double value) {
    return value * kLongitudeUnit;
}

// Reads the digits from the most significant down: 0x1150 with 4 digits builds 1, 11, 115, 1150. A
// nibble above 9 fails the whole value and leaves out as it was; bits above the requested digits
// are ignored.
bool decodeBcd(uint32_t value, int digits, uint32_t& out) {
    uint32_t number = 0;
    for (int i = digits - 1; i >= 0; --i) {
        uint32_t digit = (value >> (4 * i)) & 0xF;
        if (digit > 9) {
            return false;
        }
        number = number * 10 + digit;
    }
    out = number;
    return true;
}

// Works from the units digit up, so 345 with 3 digits becomes 0x345. Digits beyond the count are
// dropped: 1345 also gives 0x345.
uint32_t encodeBcd(uint32_t number, int digits) {
    uint32_t value = 0;
    for (int i = 0; i < digits; ++i) {
        value |= (number % 10) << (4 * i);
        number /= 10;
    }
    return value;
}

// The "fs9gps" objects: the panel-level property directory, the aircraft-level object and
// the property access object it creates. All three live as long as the simulator.
struct Simulator::GpsObjects {
    explicit GpsObjects(Simulator& owner) : panel(owner), aircraft(owner), access(owner) {}

    class Panel final : public gauge::PanelCCallback {
      public:
        explicit Panel(Simulator& s) : sim(s) {}
        // References are counted for the three objects together, and reaching zero frees nothing.
        uint32_t AddRef() override { return sim.gpsAddRef(); }
        uint32_t Release() override { return sim.gpsRelease(); }
        void* QueryInterface(const char*) override { return nullptr; }
        uint32_t GetVersion() override { return 1; }
        void* CreateAircraftCCallback(uint32_t) override;
        // A null name, a missing model and an unknown name all return 0 and set the id to -1.
        int32_t ConvertStringToProperty(const char* name, int32_t* id) override {
            std::lock_guard<std::mutex> guard(sim.lock);
            sim.calls++;
            int32_t found = -1;
            bool known = name != nullptr && sim.gps != nullptr && sim.gps->propertyId(name, found);
            if (id != nullptr) {
                *id = known ? found : -1;
            }
            return known ? 1 : 0;
        }
        int32_t ConvertPropertyToString(int32_t id, const char** name) override {
            std::lock_guard<std::mutex> guard(sim.lock);
            sim.calls++;
            const char* found = sim.gps != nullptr ? sim.gps->propertyName(id) : nullptr;
            if (name != nullptr) {
                *name = found;
            }
            return found != nullptr ? 1 : 0;
        }
        int32_t GetPropertyUnits(int32_t, int32_t* units) override {
            if (units != nullptr) {
                *units = kUnknownUnits;
            }
            return 0;
        }

      private:
        Simulator& sim;
    };

    class Access final : public gauge::GaugeCCallback {
      public:
        explicit Access(Simulator& s) : sim(s) {}
        uint32_t AddRef() override { return sim.gpsAddRef(); }
        uint32_t Release() override { return sim.gpsRelease(); }
        void* QueryInterface(const char*) override { return nullptr; }
        void Update() override {}
        // The result tells whether the model has a name for this id, not whether the read gave a
        // value, so 1 can come with null text. The other property calls follow the same rule.
        int32_t GetPropertyValue(int32_t id, const char** text) override {
            std::lock_guard<std::mutex> guard(sim.lock);
            sim.calls++;
            const char* value = nullptr;
            if (sim.gps != nullptr) {
                sim.gps->readText(id, value);
            }
            if (text != nullptr) {
                *text = value;
            }
            return known(id);
        }
        int32_t GetPropertyValue(int32_t id, double* value) override {
            std::lock_guard<std::mutex> guard(sim.lock);
            sim.calls++;
            double number = 0.0;
            if (sim.gps != nullptr) {
                sim.gps->readNumber(id, number);
            }
            if (value != nullptr) {
                *value = number;
            }
            return known(id);
        }
        int32_t SetPropertyValue(int32_t id, const char* text) override {
            std::lock_guard<std::mutex> guard(sim.lock);
            sim.calls++;
            if (sim.gps != nullptr) {
                sim.gps->writeText(id, text);
            }
            return known(id);
        }
        int32_t SetPropertyValue(int32_t id, double value) override {
            std::lock_guard<std::mutex> guard(sim.lock);
            sim.calls++;
            if (sim.gps != nullptr) {
                sim.gps->writeNumber(id, value);
            }
            return known(id);
        }
        void* CreateGaugeCDrawable(int32_t, const void*) override { return nullptr; }

      private:
        // Lock held.
        int32_t known(int32_t id) {
            return sim.gps != nullptr && sim.gps->propertyName(id) ? 1 : 0;
        }
        Simulator& sim;
    };

    class Aircraft final : public gauge::AircraftCCallback {
      public:
        explicit Aircraft(Simulator& s) : sim(s) {}
        uint32_t AddRef() override { return sim.gpsAddRef(); }
        uint32_t Release() override { return sim.gpsRelease(); }
        void* QueryInterface(const char*) override { return nullptr; }
        // Each call returns the same object and adds a reference, so the caller can pair it with a
        // Release.
        gauge::GaugeCCallback* CreateGaugeCCallback() override {
            sim.gpsAddRef();
            return &sim.gpsObjects->access;
        }
        void Update() override {}

      private:
        Simulator& sim;
    };

    Panel panel;
    Aircraft aircraft;
    Access access;
};

void* Simulator::GpsObjects::Panel::CreateAircraftCCallback(uint32_t) {
    sim.gpsAddRef();
    // The caller receives a bare void pointer, so the cast to the interface comes first: the
    // address must be that of the AircraftCCallback part.
    return static_cast<gauge::AircraftCCallback*>(&sim.gpsObjects->aircraft);
}

// The table's operations: each finds the installed simulator and answers from its state.
struct Simulator::Impl {
    // Each operation runs this first, so a call is counted even when its arguments are then
    // refused. The acquire load pairs with the release store in install. With no simulator
    // installed the result is null and nothing is counted.
    static Simulator* enter() {
        Simulator* s = installed.load(std::memory_order_acquire);
        if (s != nullptr) {
            s->calls++;
        }
        return s;
    }

    static void TAVISK_STDCALL elementList(gauge::ElementHeader*) { enter(); }
    static void TAVISK_STDCALL elementListInstall(gauge::ElementHeader*, void*) { enter(); }
    static void TAVISK_STDCALL elementListGenerate(gauge::ElementHeader*, uint32_t) { enter(); }

    // Returns 1 only when no simulator is installed. An event that applyKeyEvent ignores or
    // refuses is still recorded and returns 0.
    static int32_t TAVISK_STDCALL triggerKeyEvent(uint32_t eventId, uint32_t value) {
        Simulator* s = enter();
        if (s == nullptr) {
            return 1;
        }
        std::lock_guard<std::mutex> guard(s->lock);
        s->keys.push_back({eventId, value});
        s->applyKeyEvent(eventId, value);
        if (s->stationsFromModel) {
            s->refreshStationsLocked();  // a receiver tuned picks its station up at once
        }
        return 0;
    }

    static void TAVISK_STDCALL initializeVarByName(gauge::ModuleVar* var, char* name) {
        Simulator* s = enter();
        if (var == nullptr) {
            return;
        }
        // Cleared first so that an unknown name reads as null; type is written only on a match.
        var->value.pointer = nullptr;
        var->pointer = nullptr;
        if (s == nullptr) {
            return;
        }
        std::string_view wanted = boundedName(name, kNameSize);
        std::lock_guard<std::mutex> guard(s->lock);
        for (size_t i = 0; i < s->publishedCount; ++i) {
            if (wanted == s->published[i].name) {
                var->type = kTypePointer;
                var->pointer = s->published[i].block;
                var->value.pointer = s->published[i].block;
                return;
            }
        }
    }

    static void TAVISK_STDCALL lookupVar(gauge::ModuleVar* var) {
        Simulator* s = enter();
        if (var == nullptr) {
            return;
        }
        // The whole value is zeroed before the early return, so an unanswered token reads as zero
        // whichever member the module looks at.
        std::memset(&var->value, 0, sizeof var->value);
        if (s == nullptr) {
            return;
        }
        std::lock_guard<std::mutex> guard(s->lock);
        s->fillVar(*var);
    }

    static int32_t TAVISK_STDCALL registerNamedVariable(const char* name) {
        Simulator* s = enter();
        if (s == nullptr) {
            return -1;
        }
        std::string_view wanted = boundedName(name, kNameSize);
        if (wanted.empty() || wanted.size() >= kNameSize) {
            return -1;
        }
        std::lock_guard<std::mutex> guard(s->lock);
        return s->registerNamed(wanted);
    }

    static double TAVISK_STDCALL getNamedVariableValue(int32_t id) {
        Simulator* s = enter();
        if (s == nullptr) {
            return 0.0;
        }
        std::lock_guard<std::mutex> guard(s->lock);
        // Ids are indexes into named, so valid ones run from 0 to namedCount - 1; others read as
        // zero.
        if (id < 0 || static_cast<size_t>(id) >= s->namedCount) {
            return 0.0;
        }
        return s->named[id].value;
    }

    static void TAVISK_STDCALL setNamedVariableValue(int32_t id, double value) {
        Simulator* s = enter();
        if (s == nullptr) {
            return;
        }
        std::lock_guard<std::mutex> guard(s->lock);
        if (id >= 0 && static_cast<size_t>(id) < s->namedCount) {
            s->named[id].value = value;
        }
    }

    // No calculator language is evaluated: the code is compared whole with two known strings, and
    // other code returns 0. Number and integer stay zero even on a match, since the answer is
    // text.
    static int32_t TAVISK_STDCALL executeCalculatorCode(const char* code, double* number,
                                                        int32_t* integer, const char** text) {
        Simulator* s = enter();
        if (number != nullptr) {
            *number = 0.0;
        }
        if (integer != nullptr) {
            *integer = 0;
        }
        if (text != nullptr) {
            *text = nullptr;
        }
        if (s == nullptr) {
            return 0;
        }
        std::string_view wanted = boundedName(code, 256);
        int index = wanted == kAdf1IdentCode ? 0 : wanted == kAdf2IdentCode ? 1 : -1;
        if (index < 0) {
            return 0;
        }
        // The module gets a pointer into adfIdents, so the text follows later changes. An empty
        // ident is passed as an empty string, not as null.
        if (text != nullptr) {
            std::lock_guard<std::mutex> guard(s->lock);
            *text = s->adfIdents[index];
        }
        return 1;
    }

    // The name alone decides the answer; enter is called for its count. The result is what
    // aircraftVarget takes as units.
    static int32_t TAVISK_STDCALL getUnitsEnum(const char* name) {
        enter();
        std::string_view n = boundedName(name, kNameSize);
        if (equalsIgnoringCase(n, "pound") || equalsIgnoringCase(n, "pounds")) {
            return kPounds;
        }
        if (equalsIgnoringCase(n, "kilogram") || equalsIgnoringCase(n, "kilograms") ||
            equalsIgnoringCase(n, "kg")) {
            return kKilograms;
        }
        if (equalsIgnoringCase(n, "khz") || equalsIgnoringCase(n, "kilohertz")) {
            return kKilohertz;
        }
        return kUnknownUnits;
    }

    static int32_t TAVISK_STDCALL getAircraftVarEnum(const char* name) {
        enter();
        std::string_view n = boundedName(name, kNameSize);
        if (equalsIgnoringCase(n, "TOTAL WEIGHT")) {
            return kTotalWeight;
        }
        if (equalsIgnoringCase(n, "FUEL TOTAL QUANTITY WEIGHT")) {
            return kFuelTotalQuantityWeight;
        }
        if (equalsIgnoringCase(n, "ADF ACTIVE FREQUENCY")) {
            return kAdfActiveFrequency;
        }
        return kUnknownVariable;
    }

    static double TAVISK_STDCALL aircraftVarget(int32_t variable, int32_t units, int32_t index) {
        Simulator* s = enter();
        if (s == nullptr) {
            return 0.0;
        }
        std::lock_guard<std::mutex> guard(s->lock);
        switch (variable) {
            case kTotalWeight:
            case kFuelTotalQuantityWeight: {
                // Weights are kept in pounds and converted on the way out: 1000 pounds reads as
                // 453.59237 kilograms. Other units read as zero.
                double pounds = variable == kTotalWeight ? s->totalWeight : s->fuelWeight;
                if (units == kPounds) {
                    return pounds;
                }
                return units == kKilograms ? pounds * kKilogramsPerPound : 0.0;
            }
            case kAdfActiveFrequency:
                if (units != kKilohertz) {
                    return 0.0;
                }
                // The first receiver's frequency is put together from its digits; the second is
                // stored in kilohertz.
                if (index == 1) {
                    return s->adf1FrequencyLocked();
                }
                return index == 2 ? s->adf2Khz : 0.0;
            default:
                return 0.0;
        }
    }

    // The module name must match exactly, case included. No reference is added here, unlike in the
    // Create calls.
    static gauge::PanelCCallback* TAVISK_STDCALL panelGetRegisteredCCallback(const char* name) {
        Simulator* s = enter();
        if (s == nullptr || boundedName(name, kNameSize) != kGpsModuleName) {
            return nullptr;
        }
        std::lock_guard<std::mutex> guard(s->lock);
        return s->gpsAvailable ? &s->gpsObjects->panel : nullptr;
    }

    static gauge::AircraftCCallback* TAVISK_STDCALL panelGetAircraftCCallback(const char* name) {
        Simulator* s = enter();
        if (s == nullptr || boundedName(name, kNameSize) != kGpsModuleName) {
            return nullptr;
        }
        std::lock_guard<std::mutex> guard(s->lock);
        return s->gpsAvailable ? &s->gpsObjects->aircraft : nullptr;
    }
};

Simulator::Simulator() : Simulator(createGpsModel()) {}

Simulator::Simulator(std::unique_ptr<GpsModel> model)
    : gps(std::move(model)), gpsObjects(std::make_unique<GpsObjects>(*this)) {
    keys.reserve(256);
    table.moduleId = gauge::kModuleId;
    table.version = gauge::kModuleVersion;
    // One function serves the six entries that take just an element header; install and generate
    // have an extra argument.
    table.element_list_query = &Impl::elementList;
    table.element_list_install = &Impl::elementListInstall;
    table.element_list_initialize = &Impl::elementList;
    table.element_list_update = &Impl::elementList;
    table.element_list_generate = &Impl::elementListGenerate;
    table.element_list_plot = &Impl::elementList;
    table.element_list_erase = &Impl::elementList;
    table.element_list_kill = &Impl::elementList;
    table.trigger_key_event = &Impl::triggerKeyEvent;
    table.initialize_var_by_name = &Impl::initializeVarByName;
    table.lookup_var = &Impl::lookupVar;
    table.register_named_variable = &Impl::registerNamedVariable;
    table.get_named_variable_value = &Impl::getNamedVariableValue;
    table.set_named_variable_value = &Impl::setNamedVariableValue;
    table.execute_calculator_code = &Impl::executeCalculatorCode;
    table.get_units_enum = &Impl::getUnitsEnum;
    table.get_aircraft_var_enum = &Impl::getAircraftVarEnum;
    table.aircraft_varget = &Impl::aircraftVarget;
    table.panel_get_registered_c_callback = &Impl::panelGetRegisteredCCallback;
    table.panel_get_aircraft_c_callback = &Impl::panelGetAircraftCCallback;
}

// Clears the module's pointer to table before table goes away with the object.
Simulator::~Simulator() {
    uninstall();
}

// The record must stay valid until uninstall or destruction, because uninstall writes to it again
// through installedIn. A record with the wrong id is refused before the current installation is
// touched.
bool Simulator::install(gauge::ImportTableRecord& importTable) {
    if (importTable.functions.id != gauge::kFunctionTableId) {
        return false;
    }
    uninstall();
    importTable.functions.pointer = &table;
    installedIn = &importTable;
    // Stored after the table pointer is in place; release ordering makes the earlier writes
    // visible to a thread that loads the pointer in enter.
    installed.store(this, std::memory_order_release);
    return true;
}

void Simulator::uninstall() {
    Simulator* self = this;
    // Clears the pointer only if it still names this simulator, so destroying an older one leaves
    // a newer one current. The local copy is needed because a failed exchange overwrites the
    // expected value.
    installed.compare_exchange_strong(self, nullptr);
    // Another simulator may have filled the same record since, and its table pointer must survive.
    if (installedIn != nullptr && installedIn->functions.pointer == &table) {
        installedIn->functions.pointer = nullptr;
    }
    installedIn = nullptr;
}

Simulator* Simulator::current() {
    return installed.load(std::memory_order_acquire);
}

// Expects the lock held and the value already zeroed, as lookupVar leaves it. Sets the type code
// together with the matching member of value.
void Simulator::fillVar(gauge::ModuleVar& var) {
    if (var.token < kMaxToken) {
        lookups[var.token]++;
    }
    switch (var.token) {
        case gauge::kSimulationTime:
            var.type = kTypeNumber;
            var.value.number = time;
            break;
        case gauge::kPlaneLatitude:
            var.type = kTypeNumber;
            var.value.number = latitudeToVar(lat);
            break;
        case gauge::kPlaneLongitude:
            var.type = kTypeNumber;
            var.value.number = longitudeToVar(lon);
            break;
        case gauge::kNav1Frequency:
        case gauge::kNav2Frequency:
            var.type = kTypeInteger;
            var.value.integer =
                static_cast<int32_t>(navBcd[var.token == gauge::kNav1Frequency ? 0 : 1]);
            break;
        case gauge::kVor1Course:
        case gauge::kVor2Course:
            var.type = kTypeNumber;
            var.value.number = vorCourses[var.token == gauge::kVor1Course ? 0 : 1];
            break;
        case gauge::kVor1Ident:
        case gauge::kVor2Ident: {
            const char* ident = vorIdents[var.token == gauge::kVor1Ident ? 0 : 1];
            var.type = kTypeText;
            // An empty ident goes out as null; otherwise the module gets a pointer into vorIdents,
            // not a copy.
            var.value.text = ident[0] != '\0' ? ident : nullptr;
            break;
        }
        case gauge::kAdf1Frequency:
            var.type = kTypeInteger;
            var.value.integer = static_cast<int32_t>(adfMain);
            break;
        case gauge::kAdf1ExtendedFrequency:
            var.type = kTypeInteger;
            var.value.integer = static_cast<int32_t>(adfExtended);
            break;
        case gauge::kMagneticVariation:
            var.type = kTypeNumber;
            var.value.number = magVar;
            break;
        case gauge::kModuleVar60:
            var.type = kTypeInteger;
            var.value.integer = var60;
            break;
        default:
            // Type 0 marks a token with no answer.
            var.type = 0;
            break;
    }
}

// Expects the lock held. A radio value with a nibble above 9 leaves the setting as it was, and
// events not listed change nothing.
void Simulator::applyKeyEvent(uint32_t eventId, uint32_t value) {
    uint32_t number = 0;
    switch (eventId) {
        case gauge::kNav1RadioSet:
        case gauge::kNav2RadioSet:
            // Decoding only checks the digits here; the BCD itself is what gets stored.
            if (decodeBcd(value & 0xFFFF, 4, number)) {
                navBcd[eventId == gauge::kNav1RadioSet ? 0 : 1] = value & 0xFFFF;
            }
            break;
        case gauge::kVor1Set:
        case gauge::kVor2Set:
            // The course is a plain number, not BCD, and wraps into 0 to 359: 360 becomes 0 and
            // 725 becomes 5.
            vorCourses[eventId == gauge::kVor1Set ? 0 : 1] = static_cast<double>(value % 360);
            break;
        case gauge::kAdfSetLow:
        case gauge::kAdfSetHigh:
            // Hundreds, tens, units, tenths; the event says whether a thousands digit is set.
            if (decodeBcd(value & 0xFFFF, 4, number)) {
                // 0x3455 splits into main 0x345 and tenths 5, which is 345.5 kHz; with the high
                // event extended becomes 0x105, giving 1345.5.
                adfMain = (value >> 4) & 0xFFF;
                adfExtended = (eventId == gauge::kAdfSetHigh ? 0x100u : 0u) | (value & 0xF);
            }
            break;
        case gauge::kAdf2CompleteSet:
            if (decodeBcd(value, 8, number)) {
                // The last four digits are decimals: 0x03455000 decodes to 3455000 and gives 345.5
                // kHz.
                adf2Khz = number / 10000.0;
            }
            break;
        default:
            break;
    }
}

// Expects the lock held. Case matters, and the index found is the id that modules use.
int32_t Simulator::findNamed(std::string_view name) const {
    for (size_t i = 0; i < namedCount; ++i) {
        if (name == named[i].name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Expects the lock held. A name already known returns its id and keeps its value. Entries are not
// removed, so an id stays good for the simulator's life.
int32_t Simulator::registerNamed(std::string_view name) {
    int32_t id = findNamed(name);
    if (id >= 0) {
        return id;
    }
    // The length is checked here as well because setNamedVariable passes its name straight
    // through.
    if (namedCount == kMaxNamedVariables || name.empty() || name.size() >= kNameSize) {
        return -1;
    }
    NamedVariable& v = named[namedCount];
    std::memcpy(v.name, name.data(), name.size());
    v.name[name.size()] = '\0';
    v.value = 0.0;
    return static_cast<int32_t>(namedCount++);
}

uint32_t Simulator::gpsAddRef() {
    return static_cast<uint32_t>(++gpsRefs);
}

uint32_t Simulator::gpsRelease() {
    return static_cast<uint32_t>(--gpsRefs);
}

// Combines the two words: main 0x345 and extended 0x105 give 1000 + 345 + 0.5 = 1345.5. A digit
// above 9 gives 0.0, which refreshStationsLocked takes as nothing tuned. The check is needed
// because setAdf1Digits stores its words unchecked.
double Simulator::adf1FrequencyLocked() const {
    uint32_t main = 0;
    uint32_t thousands = (adfExtended >> 8) & 0xF;
    uint32_t tenths = adfExtended & 0xF;
    if (!decodeBcd(adfMain & 0xFFF, 3, main) || thousands > 9 || tenths > 9) {
        return 0.0;
    }
    return thousands * 1000.0 + main + tenths / 10.0;
}

// State for tests and the host.

void Simulator::setSimTime(double seconds) {
    std::lock_guard<std::mutex> guard(lock);
    time = seconds;
}

double Simulator::simTime() const {
    std::lock_guard<std::mutex> guard(lock);
    return time;
}

void Simulator::advanceTime(double seconds) {
    std::lock_guard<std::mutex> guard(lock);
    // Pausing stops the clock but not the model, which is still updated below with the same time.
    if (!isPaused) {
        time += seconds;
    }
    // Asks the model at most once per whole simulated second: a step from 10.2 to 10.9 keeps the
    // value, one to 11.1 refreshes it. Testing for a difference also catches a clock set back by
    // setSimTime.
    if (variationFromModel && std::floor(time) != variationSecond) {
        refreshVariationLocked();
    }
    if (stationsFromModel && std::floor(time) != stationSecond) {
        refreshStationsLocked();
    }
    if (gps != nullptr) {
        gps->update(AircraftState{lat, lon, time});
    }
}

// Gives the model a frame without moving the clock or refreshing variation and stations.
void Simulator::runFrame() {
    std::lock_guard<std::mutex> guard(lock);
    if (gps != nullptr) {
        gps->update(AircraftState{lat, lon, time});
    }
}

void Simulator::setPaused(bool paused) {
    std::lock_guard<std::mutex> guard(lock);
    isPaused = paused;
}

bool Simulator::paused() const {
    std::lock_guard<std::mutex> guard(lock);
    return isPaused;
}

// Variation and stations are not looked up here; if they follow the model, they catch up at their
// next refresh.
void Simulator::setPosition(double latitude, double longitude) {
    std::lock_guard<std::mutex> guard(lock);
    lat = latitude;
    lon = longitude;
}

double Simulator::latitude() const {
    std::lock_guard<std::mutex> guard(lock);
    return lat;
}

double Simulator::longitude() const {
    std::lock_guard<std::mutex> guard(lock);
    return lon;
}

AircraftState Simulator::aircraft() const {
    std::lock_guard<std::mutex> guard(lock);
    return AircraftState{lat, lon, time};
}

void Simulator::flyActiveLeg(double seconds, double speedKt) {
    std::lock_guard<std::mutex> guard(lock);
    if (gps == nullptr || isPaused) {
        return;
    }
    // The model works on a copy. Only the position is taken back, as the clock is moved by
    // advanceTime.
    AircraftState state{lat, lon, time};
    gps->flyActiveLeg(state, seconds, speedKt);
    // The copy started out equal to lat and lon, so an exact comparison shows whether the model
    // moved the aircraft; without movement no fuel is burnt.
    bool moved = state.latitude != lat || state.longitude != lon;
    lat = state.latitude;
    lon = state.longitude;
    if (moved && fuelWeight > 0.0) {
        // Distance is speed times hours: 360 knots for 10 seconds is 1 nautical mile and burns
        // kFuelPerNm pounds. The minimum keeps the fuel from going below zero, and the total
        // weight loses the same amount.
        double burnt = std::min(fuelWeight, kFuelPerNm * speedKt * seconds / 3600.0);
        fuelWeight -= burnt;
        totalWeight -= burnt;
    }
}

bool Simulator::moveToPlanStart() {
    std::lock_guard<std::mutex> guard(lock);
    if (gps == nullptr) {
        return false;
    }
    AircraftState state{lat, lon, time};
    // On failure the simulator's position is untouched, since the model was given a copy.
    if (!gps->startPosition(state)) {
        return false;
    }
    lat = state.latitude;
    lon = state.longitude;
    // Set even when variation does not follow the model, because the old value belongs to the old
    // place.
    magVar = gps->magneticVariation(lat, lon);
    return true;
}

// Switching on refreshes at once instead of waiting for the next second; switching off keeps the
// last value.
void Simulator::setVariationFromModel(bool follow) {
    std::lock_guard<std::mutex> guard(lock);
    variationFromModel = follow;
    if (follow) {
        refreshVariationLocked();
    }
}

void Simulator::refreshVariationLocked() {
    // Noted even without a model, so advanceTime waits for the next second before trying again.
    variationSecond = std::floor(time);
    if (gps != nullptr) {
        magVar = gps->magneticVariation(lat, lon);
    }
}

// While this is on, a refresh from the model overwrites idents given through setVorIdent and
// setAdfIdent.
void Simulator::setStationsFromModel(bool follow) {
    std::lock_guard<std::mutex> guard(lock);
    stationsFromModel = follow;
    if (follow) {
        refreshStationsLocked();
    }
}

// Expects the lock held. Without a model the idents stay as they are; with one, a receiver whose
// frequency cannot be decoded has its ident cleared.
void Simulator::refreshStationsLocked() {
    stationSecond = std::floor(time);
    if (gps == nullptr) {
        return;
    }
    for (int i = 0; i < 2; ++i) {
        uint32_t hundredths = 0;
        const char* ident = nullptr;
        if (decodeBcd(navBcd[i], 4, hundredths)) {
            // The stored digits leave out the leading 1: 0x1150 decodes to 1150 and is looked up
            // as 100 + 11.50 = 111.50.
            ident = gps->stationOn('V', 100.0 + hundredths / 100.0, lat, lon);
        }
        copyIdent(vorIdents[i], ident);
    }
    const double adf[2] = {adf1FrequencyLocked(), adf2Khz};
    for (int i = 0; i < 2; ++i) {
        copyIdent(adfIdents[i], adf[i] > 0.0 ? gps->stationOn('N', adf[i], lat, lon) : nullptr);
    }
}

// Keeps the low 16 bits without checking the digits; refreshStationsLocked rejects them later if
// they are not BCD.
void Simulator::setNavFrequencyBcd(int receiver, uint32_t bcd16) {
    int i = receiverIndex(receiver);
    if (i >= 0) {
        std::lock_guard<std::mutex> guard(lock);
        navBcd[i] = bcd16 & 0xFFFF;
    }
}

uint32_t Simulator::navFrequencyBcd(int receiver) const {
    int i = receiverIndex(receiver);
    std::lock_guard<std::mutex> guard(lock);
    return i >= 0 ? navBcd[i] : 0;
}

// Stored as given, without the wrap to 0 to 359 that the key event applies.
void Simulator::setVorCourse(int receiver, double degrees) {
    int i = receiverIndex(receiver);
    if (i >= 0) {
        std::lock_guard<std::mutex> guard(lock);
        vorCourses[i] = degrees;
    }
}

double Simulator::vorCourse(int receiver) const {
    int i = receiverIndex(receiver);
    std::lock_guard<std::mutex> guard(lock);
    return i >= 0 ? vorCourses[i] : 0.0;
}

void Simulator::setVorIdent(int receiver, const char* ident) {
    int i = receiverIndex(receiver);
    if (i >= 0) {
        std::lock_guard<std::mutex> guard(lock);
        copyIdent(vorIdents[i], ident);
    }
}

// Returns a pointer into the simulator's own buffer, so the text changes with the next ident
// stored there. An empty ident gives null.
const char* Simulator::vorIdent(int receiver) const {
    int i = receiverIndex(receiver);
    std::lock_guard<std::mutex> guard(lock);
    return i >= 0 && vorIdents[i][0] != '\0' ? vorIdents[i] : nullptr;
}

void Simulator::setAdfIdent(int receiver, const char* ident) {
    int i = receiverIndex(receiver);
    if (i >= 0) {
        std::lock_guard<std::mutex> guard(lock);
        copyIdent(adfIdents[i], ident);
    }
}

const char* Simulator::adfIdent(int receiver) const {
    int i = receiverIndex(receiver);
    std::lock_guard<std::mutex> guard(lock);
    return i >= 0 && adfIdents[i][0] != '\0' ? adfIdents[i] : nullptr;
}

// Takes the words in the layout adf1FrequencyLocked reads: three BCD digits in main, and in
// extended the thousands in bits 8 to 11 and the tenths in bits 0 to 3.
void Simulator::setAdf1Digits(uint32_t main, uint32_t extended) {
    std::lock_guard<std::mutex> guard(lock);
    adfMain = main;
    adfExtended = extended;
}

uint32_t Simulator::adf1Main() const {
    std::lock_guard<std::mutex> guard(lock);
    return adfMain;
}

uint32_t Simulator::adf1Extended() const {
    std::lock_guard<std::mutex> guard(lock);
    return adfExtended;
}

void Simulator::setAdf1Frequency(double khz) {
    // The negated comparison refuses NaN as well as negative values.
    if (!(khz >= 0.0) || khz >= 2000.0) {
        return;
    }
    // Rounds to whole tenths, so 1345.5 becomes 13455. A value such as 1999.97 rounds up to 20000
    // and is stored as 2000.0.
    uint32_t tenths = static_cast<uint32_t>(std::lround(khz * 10.0));
    std::lock_guard<std::mutex> guard(lock);
    // For 13455 this takes 1345, then 345, and stores 0x345; the next line joins thousands 1 and
    // tenths 5 into 0x105.
    adfMain = encodeBcd((tenths / 10) % 1000, 3);
    adfExtended = ((tenths / 10000) << 8) | (tenths % 10);
}

double Simulator::adf1Frequency() const {
    std::lock_guard<std::mutex> guard(lock);
    return adf1FrequencyLocked();
}

// Not range checked; zero or less counts as not tuned when stations are looked up.
void Simulator::setAdf2Frequency(double khz) {
    std::lock_guard<std::mutex> guard(lock);
    adf2Khz = khz;
}

double Simulator::adf2Frequency() const {
    std::lock_guard<std::mutex> guard(lock);
    return adf2Khz;
}

void Simulator::setMagneticVariation(double degrees) {
    std::lock_guard<std::mutex> guard(lock);
    magVar = degrees;
}

double Simulator::magneticVariation() const {
    std::lock_guard<std::mutex> guard(lock);
    return magVar;
}

void Simulator::setModuleVar60(int32_t value) {
    std::lock_guard<std::mutex> guard(lock);
    var60 = value;
}

int32_t Simulator::moduleVar60() const {
    std::lock_guard<std::mutex> guard(lock);
    return var60;
}

// Total and fuel weight are set separately, and changing one does not adjust the other.
void Simulator::setTotalWeight(double pounds) {
    std::lock_guard<std::mutex> guard(lock);
    totalWeight = pounds;
}

void Simulator::setFuelWeight(double pounds) {
    std::lock_guard<std::mutex> guard(lock);
    fuelWeight = pounds;
}

double Simulator::totalWeightPounds() const {
    std::lock_guard<std::mutex> guard(lock);
    return totalWeight;
}

double Simulator::fuelWeightPounds() const {
    std::lock_guard<std::mutex> guard(lock);
    return fuelWeight;
}

// Looking up a name does not register it, and value keeps its content when the name is unknown.
bool Simulator::namedVariable(std::string_view name, double& value) const {
    std::lock_guard<std::mutex> guard(lock);
    int32_t id = findNamed(name);
    if (id < 0) {
        return false;
    }
    value = named[id].value;
    return true;
}

// Registers the name if needed, so the host can set a value before a module asks for it. The value
// is dropped when the name is empty or too long or the table is full.
void Simulator::setNamedVariable(std::string_view name, double value) {
    std::lock_guard<std::mutex> guard(lock);
    int32_t id = registerNamed(name);
    if (id >= 0) {
        named[id].value = value;
    }
}

size_t Simulator::namedVariableCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return namedCount;
}

std::vector<std::pair<std::string, double>> Simulator::namedVariables() const {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<std::pair<std::string, double>> out;
    for (size_t i = 0; i < namedCount; ++i) {
        out.emplace_back(named[i].name, named[i].value);
    }
    return out;
}

// Offers a block by name to initializeVarByName. Publishing the name again replaces the block, and
// null withdraws it. The block is not copied or owned, so it must live as long as modules use it.
void Simulator::publish(const char* name, void* block) {
    std::string_view wanted = boundedName(name, kNameSize);
    if (wanted.empty() || wanted.size() >= kNameSize) {
        return;
    }
    std::lock_guard<std::mutex> guard(lock);
    for (size_t i = 0; i < publishedCount; ++i) {
        if (wanted == published[i].name) {
            if (block != nullptr) {
                published[i].block = block;
            } else {
                // The last entry fills the gap, so removing the first of A, B, C leaves C, B.
                // Variables already initialised keep the old pointer.
                published[i] = published[--publishedCount];
            }
            return;
        }
    }
    // Withdrawing an unknown name does nothing, and a full table drops the new block.
    if (block == nullptr || publishedCount == kMaxPublished) {
        return;
    }
    Published& p = published[publishedCount++];
    std::memcpy(p.name, wanted.data(), wanted.size());
    p.name[wanted.size()] = '\0';
    p.block = block;
}

// Returns a copy made under the lock, so the caller can walk it while modules keep sending events.
std::vector<KeyEventRecord> Simulator::keyEvents() const {
    std::lock_guard<std::mutex> guard(lock);
    return keys;
}

size_t Simulator::keyEventCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return keys.size();
}

// Empties the log only; radio settings made by those events remain.
void Simulator::clearKeyEvents() {
    std::lock_guard<std::mutex> guard(lock);
    keys.clear();
}

uint64_t Simulator::lookupCount(uint32_t token) const {
    std::lock_guard<std::mutex> guard(lock);
    return token < kMaxToken ? lookups[token] : 0;
}

// Takes ownership and destroys the former model. Null is accepted: property calls then return 0
// and refreshes leave the stored values alone.
void Simulator::setGpsModel(std::unique_ptr<GpsModel> model) {
    std::lock_guard<std::mutex> guard(lock);
    gps = std::move(model);
}

// The simulator keeps ownership; the pointer holds until the model is replaced or the simulator is
// destroyed.
GpsModel* Simulator::gpsModel() {
    std::lock_guard<std::mutex> guard(lock);
    return gps.get();
}

// Affects later requests for the objects; those already handed out keep answering.
void Simulator::setGpsAvailable(bool available) {
    std::lock_guard<std::mutex> guard(lock);
    gpsAvailable = available;
}

int32_t Simulator::gpsReferences() const {
    return gpsRefs.load();
}

}  // namespace sim
