/*
 * Wraps the simulator's function table in plain calls. Each wrapper fetches the table pointer anew
 * and tests the slots it needs before it calls through them, so nothing is cached and a call made
 * too early falls back to a default. The variable readers share one path: a zeroed record gets its
 * token, lookupVar fills it, and one member of the value union is returned.
 */
#include "gauge/simulator.h"

namespace gauge {

namespace {
constexpr const char* kGpsModuleName = "fs9gps";
}

FunctionTable* functionTable() {
    return static_cast<FunctionTable*>(ImportTable.functions.pointer);
}

void lookupVar(ModuleVar& var) {
    FunctionTable* t = functionTable();
    if (t != nullptr && t->lookup_var != nullptr) {
        t->lookup_var(&var);
    }
}

double readVarNumber(uint32_t token) {
    // The zeroed record is what makes the result 0 when no lookup takes place.
    ModuleVar var{};
    var.token = token;
    lookupVar(var);
    return var.value.number;
}

int32_t readVarInteger(uint32_t token) {
    ModuleVar var{};
    var.token = token;
    lookupVar(var);
    return var.value.integer;
}

const char* readVarText(uint32_t token) {
    ModuleVar var{};
    var.token = token;
    lookupVar(var);
    return var.value.text;
}

void* lookupNamedPointer(const char* name) {
    FunctionTable* t = functionTable();
    if (t == nullptr || t->initialize_var_by_name == nullptr) {
        return nullptr;
    }
    ModuleVar var{};
    // The interface takes a writable name but never changes it.
    t->initialize_var_by_name(&var, const_cast<char*>(name));
    return var.value.pointer;
}

int32_t registerNamedVariable(const char* name) {
    FunctionTable* t = functionTable();
    if (t == nullptr || t->register_named_variable == nullptr) {
        // The fallback here is -1, not 0, so a caller can tell it from an id of 0.
        return -1;
    }
    return t->register_named_variable(name);
}

void setNamedVariable(const char* name, double value) {
    FunctionTable* t = functionTable();
    if (t == nullptr || t->register_named_variable == nullptr ||
        t->set_named_variable_value == nullptr) {
        return;
    }
    // The name is registered again on each call and the id used at once, so callers need not keep
    // ids.
    t->set_named_variable_value(t->register_named_variable(name), value);
}

double getNamedVariable(const char* name) {
    FunctionTable* t = functionTable();
    if (t == nullptr || t->register_named_variable == nullptr ||
        t->get_named_variable_value == nullptr) {
        return 0.0;
    }
    return t->get_named_variable_value(t->register_named_variable(name));
}

const char* calculatorText(const char* code) {
    FunctionTable* t = functionTable();
    if (t == nullptr || t->execute_calculator_code == nullptr) {
        return nullptr;
    }
    const char* text = nullptr;
    // Only the text result is asked for; the number and integer outputs are passed as null. The
    // text stays null if the call does not set it.
    t->execute_calculator_code(code, nullptr, nullptr, &text);
    return text;
}

double aircraftVar(const char* variable, const char* units, int32_t index) {
    FunctionTable* t = functionTable();
    if (t == nullptr || t->aircraft_varget == nullptr || t->get_units_enum == nullptr ||
        t->get_aircraft_var_enum == nullptr) {
        return 0.0;
    }
    // Both names are turned into enum values on each call, so a caller that reads often pays for
    // two lookups besides the read.
    return t->aircraft_varget(t->get_aircraft_var_enum(variable), t->get_units_enum(units), index);
}

void triggerKeyEvent(uint32_t eventId, uint32_t value) {
    FunctionTable* t = functionTable();
    if (t != nullptr && t->trigger_key_event != nullptr) {
        t->trigger_key_event(eventId, value);
    }
}

PanelCCallback* gpsPanelCallback() {
    FunctionTable* t = functionTable();
    if (t == nullptr || t->panel_get_registered_c_callback == nullptr) {
        return nullptr;
    }
    return t->panel_get_registered_c_callback(kGpsModuleName);
}

AircraftCCallback* gpsAircraftCallback() {
    FunctionTable* t = functionTable();
    if (t == nullptr || t->panel_get_aircraft_c_callback == nullptr) {
        return nullptr;
    }
    return t->panel_get_aircraft_c_callback(kGpsModuleName);
}

}  // namespace gauge
