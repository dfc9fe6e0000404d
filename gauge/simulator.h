// Calls into the simulator through the function table it stored in ImportTable.
// Every call is safe before the table is there: it then does nothing and returns zero / null.
#pragma once

#include <cstdint>

#include "gauge/gauge_api.h"

namespace gauge {

FunctionTable* functionTable();

// Module variables.
double readVarNumber(uint32_t token);
int32_t readVarInteger(uint32_t token);
const char* readVarText(uint32_t token);  // owned by the simulator, may be null
void lookupVar(ModuleVar& var);
void* lookupNamedPointer(const char* name);  // initialize_var_by_name

// Named variables.
int32_t registerNamedVariable(const char* name);
void setNamedVariable(const char* name, double value);  // register (if new) and set
double getNamedVariable(const char* name);

// Calculator code with a text result; null or empty means none.
const char* calculatorText(const char* code);

double aircraftVar(const char* variable, const char* units, int32_t index);

void triggerKeyEvent(uint32_t eventId, uint32_t value);

PanelCCallback* gpsPanelCallback();        // "fs9gps" property directory
AircraftCCallback* gpsAircraftCallback();  // "fs9gps" aircraft-level object

}  // namespace gauge
