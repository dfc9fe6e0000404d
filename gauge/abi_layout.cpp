// Pins our declarations to the simulator's binary layout on 32-bit Windows, where the real
// simulator loads the library. Other builds use natural sizes and only the stand-in reads them.
#include <cstddef>

#include "gauge/gauge_api.h"

#if defined(_WIN32) && !defined(_WIN64)

namespace gauge {
namespace {

// The offsets below count pointers and routine pointers as four bytes, so this is checked first;
// any other width would shift the fields behind them. All the checks run at compile time and add
// nothing to the library: a record that drifts stops the build instead of being misread at run
// time.
static_assert(sizeof(void*) == 4);

// Import table and module linkage.
static_assert(sizeof(ImportTableRecord) == 16);
// The import entry is a nested record, so the offset of its field is a sum: functions at 0 plus
// pointer at 4 gives byte 4, the word that functionTable() reads.
static_assert(offsetof(ImportTableRecord, functions) + offsetof(ImportEntry, id) == 0);
static_assert(offsetof(ImportTableRecord, functions) + offsetof(ImportEntry, pointer) == 4);
static_assert(offsetof(ImportTableRecord, terminator) == 8);

// The first six fields, at 0 to 20, run parallel to the head of FunctionTable below. The gauges
// array lies in the record itself from 24, where the function table has its slot 0.
static_assert(offsetof(ModuleLinkage, moduleId) == 0);
static_assert(offsetof(ModuleLinkage, init) == 4);
static_assert(offsetof(ModuleLinkage, deinit) == 8);
static_assert(offsetof(ModuleLinkage, flags) == 12);
static_assert(offsetof(ModuleLinkage, priority) == 16);
static_assert(offsetof(ModuleLinkage, version) == 20);
static_assert(offsetof(ModuleLinkage, gauges) == 24);

// Function table: the linkage block, then slot N at 0x18 + 4 * N.
constexpr size_t slot(size_t n) {
    // The base 0x18 is the 24 bytes of the six linkage fields, and each slot is one four-byte
    // pointer. Slot 18 is thus at 24 + 4 * 18 = 96, or 0x60.
    return 0x18 + 4 * n;
}
static_assert(offsetof(FunctionTable, moduleId) == 0);
static_assert(offsetof(FunctionTable, init) == 4);
static_assert(offsetof(FunctionTable, deinit) == 8);
static_assert(offsetof(FunctionTable, flags) == 12);
static_assert(offsetof(FunctionTable, priority) == 16);
static_assert(offsetof(FunctionTable, version) == 20);
// The opaque arrays hold the named slots in place by their lengths: 18 pointers from 0x18 take 72
// bytes and end at 0x60. To name a slot inside such an array, split the array around it and keep
// the total number of slots.
static_assert(offsetof(FunctionTable, slots0to17) == slot(0));
// Here the byte offset and the slot number are checked against each other, so a miscounted slot
// shows up even if the declaration has the same mistake. The element-list routines then fill slots
// 18 to 25 without a gap.
static_assert(offsetof(FunctionTable, element_list_query) == slot(18) && slot(18) == 0x60);
static_assert(offsetof(FunctionTable, element_list_install) == 0x64);
static_assert(offsetof(FunctionTable, element_list_initialize) == 0x68);
static_assert(offsetof(FunctionTable, element_list_update) == 0x6C);
static_assert(offsetof(FunctionTable, element_list_generate) == 0x70);
static_assert(offsetof(FunctionTable, element_list_plot) == 0x74);
static_assert(offsetof(FunctionTable, element_list_erase) == 0x78);
static_assert(offsetof(FunctionTable, element_list_kill) == 0x7C);
static_assert(offsetof(FunctionTable, slots26to29) == slot(26));
static_assert(offsetof(FunctionTable, trigger_key_event) == 0x90 && slot(30) == 0x90);
static_assert(offsetof(FunctionTable, slots31to32) == slot(31));
static_assert(offsetof(FunctionTable, initialize_var_by_name) == 0x9C && slot(33) == 0x9C);
static_assert(offsetof(FunctionTable, lookup_var) == 0xA0 && slot(34) == 0xA0);
static_assert(offsetof(FunctionTable, slots35to45) == slot(35));
static_assert(offsetof(FunctionTable, register_named_variable) == 0xD0 && slot(46) == 0xD0);
static_assert(offsetof(FunctionTable, get_named_variable_value) == 0xD4);
static_assert(offsetof(FunctionTable, slot48) == slot(48));
static_assert(offsetof(FunctionTable, set_named_variable_value) == 0xDC && slot(49) == 0xDC);
static_assert(offsetof(FunctionTable, slots50to62) == slot(50));
// Slots 50 to 62 are 13 pointers: they start at 0xE0 and take 52 bytes, which leads to 0x114.
static_assert(offsetof(FunctionTable, execute_calculator_code) == 0x114 && slot(63) == 0x114);
static_assert(offsetof(FunctionTable, slots64to66) == slot(64));
static_assert(offsetof(FunctionTable, get_units_enum) == 0x124 && slot(67) == 0x124);
static_assert(offsetof(FunctionTable, get_aircraft_var_enum) == 0x128);
static_assert(offsetof(FunctionTable, aircraft_varget) == 0x12C);
static_assert(offsetof(FunctionTable, slot70) == slot(70));
static_assert(offsetof(FunctionTable, panel_get_registered_c_callback) == 0x134 &&
              slot(71) == 0x134);
static_assert(offsetof(FunctionTable, panel_get_aircraft_c_callback) == 0x138);
static_assert(offsetof(FunctionTable, slots73to79) == slot(73));
// Slot 80 would be the first one past the end, at 24 + 320 = 344. Only the size check notices a
// wrong length of the last array, since no field follows it.
static_assert(sizeof(FunctionTable) == 344 && slot(80) == 344);

// Module-variable record.
static_assert(sizeof(VarValue) == 8);
static_assert(sizeof(ModuleVar) == 28);
static_assert(offsetof(ModuleVar, token) == 0);
static_assert(offsetof(ModuleVar, pointer) == 4);
static_assert(offsetof(ModuleVar, type) == 8);
// This offset depends on the four-byte packing. Three four-byte fields end at 12 and the union
// starts right there; with the natural alignment of its double it would move to 16 and the record
// would grow from 28 to 32 bytes.
static_assert(offsetof(ModuleVar, value) == 12);
static_assert(offsetof(ModuleVar, previous) == 20);

// Gauge header.
static_assert(sizeof(PixelPoint) == 8);
static_assert(sizeof(GaugeHeader) == 252);
static_assert(offsetof(GaugeHeader, version) == 0);
static_assert(offsetof(GaugeHeader, name) == 4);
static_assert(offsetof(GaugeHeader, elementList) == 8);
// The routine pointers run from 12 to 36. These checks see only their places: a changed parameter
// list or calling convention would still pass, because the pointer stays four bytes wide.
static_assert(offsetof(GaugeHeader, query) == 12);
static_assert(offsetof(GaugeHeader, install) == 16);
static_assert(offsetof(GaugeHeader, initialise) == 20);
static_assert(offsetof(GaugeHeader, update) == 24);
static_assert(offsetof(GaugeHeader, generate) == 28);
static_assert(offsetof(GaugeHeader, draw) == 32);
static_assert(offsetof(GaugeHeader, kill) == 36);
static_assert(offsetof(GaugeHeader, reserved40) == 40);
static_assert(offsetof(GaugeHeader, widthMm) == 44);
static_assert(offsetof(GaugeHeader, heightMm) == 48);
static_assert(offsetof(GaugeHeader, xAdjust) == 52);
static_assert(offsetof(GaugeHeader, yAdjust) == 56);
static_assert(offsetof(GaugeHeader, reserved60) == 60);
static_assert(offsetof(GaugeHeader, reserved64) == 64);
static_assert(offsetof(GaugeHeader, position) == 68);
static_assert(offsetof(GaugeHeader, reserved76) == 76);
static_assert(offsetof(GaugeHeader, mouseRectangle) == 80);
static_assert(offsetof(GaugeHeader, callback) == 84);
static_assert(offsetof(GaugeHeader, userData) == 88);
static_assert(offsetof(GaugeHeader, parameters) == 92);
static_assert(offsetof(GaugeHeader, usage) == 96);
static_assert(offsetof(GaugeHeader, reserved100) == 100);
static_assert(offsetof(GaugeHeader, reserved104) == 104);
static_assert(offsetof(GaugeHeader, size) == 108);
// The preceding size field ends at 108 + 8 = 116, which is not a multiple of 8, so the doubles can
// start here only because of the packing. Ten of them take 80 bytes and put flags at 196.
static_assert(offsetof(GaugeHeader, userArea) == 116);
static_assert(offsetof(GaugeHeader, flags) == 196);
static_assert(offsetof(GaugeHeader, reserved200) == 200);
// The 16 bytes from 204 end at 220 and need no alignment of their own. After keyId, five callback
// pointers fill 224 to 243, and the last point brings the header to 252.
static_assert(offsetof(GaugeHeader, guid) == 204);
static_assert(offsetof(GaugeHeader, keyId) == 220);
static_assert(offsetof(GaugeHeader, moreCallbacks) == 224);
static_assert(offsetof(GaugeHeader, originalPosition) == 244);

// Element records.
static_assert(sizeof(ElementHeader) == 60);
static_assert(offsetof(ElementHeader, elementType) == 0);
static_assert(offsetof(ElementHeader, resourceId) == 4);
static_assert(offsetof(ElementHeader, position) == 8);
static_assert(offsetof(ElementHeader, previousPosition) == 16);
static_assert(offsetof(ElementHeader, offset) == 24);
static_assert(offsetof(ElementHeader, gauge) == 32);
static_assert(offsetof(ElementHeader, previousElement) == 36);
static_assert(offsetof(ElementHeader, nextElement) == 40);
static_assert(offsetof(ElementHeader, failureSystems) == 44);
static_assert(offsetof(ElementHeader, imageFlags) == 48);
static_assert(offsetof(ElementHeader, specialInstrumentation) == 52);
static_assert(offsetof(ElementHeader, reserved56) == 56);
static_assert(sizeof(StaticImageElement) == 96);
// With the header at 0, an element and its header share one address, so the element can stand
// where an ElementHeader pointer is expected. The 60 header bytes and four image pointers then put
// saveBuffer at 76.
static_assert(offsetof(StaticImageElement, header) == 0);
static_assert(offsetof(StaticImageElement, imageSet) == 60);
static_assert(offsetof(StaticImageElement, saveBuffer) == 76);
static_assert(offsetof(StaticImageElement, deviceContext) == 80);
static_assert(offsetof(StaticImageElement, bitmap) == 84);
static_assert(offsetof(StaticImageElement, reserved88) == 88);
static_assert(offsetof(StaticImageElement, reserved92) == 92);

// The C-callback objects are a bare virtual-table pointer.
static_assert(sizeof(PanelCCallback) == 4);
// A data member added to one of these classes would break the size check. The order of the virtual
// functions does not affect the size, so it has to be kept by hand in the declarations.
static_assert(sizeof(AircraftCCallback) == 4);
static_assert(sizeof(GaugeCCallback) == 4);

// Service ids.
static_assert(kPreQuery == 0 && kPostKill == 13 && kConnectToWindow == 14 && kDisconnect == 15 &&
              kPanelOpen == 16 && kPanelClose == 17);

}  // namespace
}  // namespace gauge

#endif
