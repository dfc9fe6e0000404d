// Our declarations of the records through which a simulator binds a gauge library.
// On 32-bit Windows they must have the simulator's binary layout: 4-byte packing,
// __stdcall for the table and the gauge routines, __thiscall virtuals for the GPS objects.
#pragma once

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define TAVISK_STDCALL __attribute__((stdcall))
#else
#define TAVISK_STDCALL
#endif

#if defined(_WIN32)
#define TAVISK_EXPORT __declspec(dllexport)
#else
#define TAVISK_EXPORT __attribute__((visibility("default")))
#endif

namespace gauge {

// The simulator's packing; elsewhere natural alignment, so no pointer sits misaligned.
#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(push, 4)
#endif

using ModuleRoutine = void TAVISK_STDCALL (*)();

struct PixelPoint {
    int32_t x;
    int32_t y;
};

struct GaugeHeader;
struct ElementHeader;

// One of the two entries of the exported import table.
struct ImportEntry {
    uint32_t id;
    void* pointer;
};
struct ImportTableRecord {
    ImportEntry functions;  // id 0x0F: the simulator stores its function table here
    ImportEntry terminator;
};
constexpr uint32_t kFunctionTableId = 0x0F;

struct ModuleLinkage {
    uint32_t moduleId;  // 0x13
    ModuleRoutine init;
    ModuleRoutine deinit;
    uint32_t flags;
    uint32_t priority;
    uint32_t version;  // 0x0900
    GaugeHeader* gauges[3];
};
constexpr uint32_t kModuleId = 0x13;
constexpr uint32_t kModuleVersion = 0x0900;

// Value of a module variable: a double, or a 32-bit value in its first bytes.
union VarValue {
    double number;
    int32_t integer;
    uint32_t flags;
    const char* text;
    void* pointer;
};

struct ModuleVar {
    uint32_t token;
    void* pointer;
    uint32_t type;
    VarValue value;
    VarValue previous;
};

using GaugeCallback = void TAVISK_STDCALL (*)(GaugeHeader* gauge, int32_t serviceId,
                                              uint32_t extra);
using GaugeRoutine = void TAVISK_STDCALL (*)();
using GaugeInstallRoutine = void TAVISK_STDCALL (*)(void* resource);
using GaugeGenerateRoutine = void TAVISK_STDCALL (*)(uint32_t phase);

struct GaugeHeader {
    uint32_t version;
    const char* name;
    ElementHeader** elementList;
    GaugeRoutine query;
    GaugeInstallRoutine install;
    GaugeRoutine initialise;
    GaugeRoutine update;
    GaugeGenerateRoutine generate;
    GaugeRoutine draw;
    GaugeRoutine kill;
    void* reserved40;
    uint32_t widthMm;
    uint32_t heightMm;
    float xAdjust;
    float yAdjust;
    void* reserved60;
    void* reserved64;
    PixelPoint position;
    void* reserved76;
    void* mouseRectangle;
    GaugeCallback callback;
    uint32_t userData;
    const char* parameters;
    const char* usage;
    uint32_t reserved100;
    void* reserved104;
    PixelPoint size;
    double userArea[10];
    uint32_t flags;
    void* reserved200;
    uint8_t guid[16];
    uint32_t keyId;
    void* moreCallbacks[5];
    PixelPoint originalPosition;
};

struct ElementHeader {
    uint32_t elementType;  // 0: static image
    uint32_t resourceId;
    PixelPoint position;
    PixelPoint previousPosition;
    PixelPoint offset;
    GaugeHeader* gauge;
    ElementHeader* previousElement;
    ElementHeader** nextElement;
    void* failureSystems;
    uint32_t imageFlags;
    uint32_t specialInstrumentation;
    uint32_t reserved56;
};

struct StaticImageElement {
    ElementHeader header;
    void* imageSet[4];
    void* saveBuffer;
    void* deviceContext;
    void* bitmap;
    void* reserved88;
    void* reserved92;
};

// The GPS module's C-callback objects. No virtual destructors: lifetime by AddRef/Release.
class PanelCCallback {
  public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual void* QueryInterface(const char* name) = 0;
    virtual uint32_t GetVersion() = 0;
    virtual void* CreateAircraftCCallback(uint32_t id) = 0;
    virtual int32_t ConvertStringToProperty(const char* name, int32_t* id) = 0;
    virtual int32_t ConvertPropertyToString(int32_t id, const char** name) = 0;
    virtual int32_t GetPropertyUnits(int32_t id, int32_t* units) = 0;

  protected:
    ~PanelCCallback() = default;
};

class GaugeCCallback;

class AircraftCCallback {
  public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual void* QueryInterface(const char* name) = 0;
    virtual GaugeCCallback* CreateGaugeCCallback() = 0;
    virtual void Update() = 0;

  protected:
    ~AircraftCCallback() = default;
};

// Slot order matters: the text forms come before the number forms.
class GaugeCCallback {
  public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual void* QueryInterface(const char* name) = 0;
    virtual void Update() = 0;
    virtual int32_t GetPropertyValue(int32_t id, const char** text) = 0;
    virtual int32_t GetPropertyValue(int32_t id, double* value) = 0;
    virtual int32_t SetPropertyValue(int32_t id, const char* text) = 0;
    virtual int32_t SetPropertyValue(int32_t id, double value) = 0;
    virtual void* CreateGaugeCDrawable(int32_t id, const void* parameters) = 0;

  protected:
    ~GaugeCCallback() = default;
};

// The simulator's function table. Only the slots we call are named; the rest are opaque.
struct FunctionTable {
    uint32_t moduleId;
    ModuleRoutine init;
    ModuleRoutine deinit;
    uint32_t flags;
    uint32_t priority;
    uint32_t version;
    void* slots0to17[18];
    void(TAVISK_STDCALL* element_list_query)(ElementHeader*);
    void(TAVISK_STDCALL* element_list_install)(ElementHeader*, void* resource);
    void(TAVISK_STDCALL* element_list_initialize)(ElementHeader*);
    void(TAVISK_STDCALL* element_list_update)(ElementHeader*);
    void(TAVISK_STDCALL* element_list_generate)(ElementHeader*, uint32_t phase);
    void(TAVISK_STDCALL* element_list_plot)(ElementHeader*);
    void(TAVISK_STDCALL* element_list_erase)(ElementHeader*);
    void(TAVISK_STDCALL* element_list_kill)(ElementHeader*);
    void* slots26to29[4];
    int32_t(TAVISK_STDCALL* trigger_key_event)(uint32_t eventId, uint32_t value);
    void* slots31to32[2];
    void(TAVISK_STDCALL* initialize_var_by_name)(ModuleVar* var, char* name);
    void(TAVISK_STDCALL* lookup_var)(ModuleVar* var);
    void* slots35to45[11];
    int32_t(TAVISK_STDCALL* register_named_variable)(const char* name);
    double(TAVISK_STDCALL* get_named_variable_value)(int32_t id);
    void* slot48;
    void(TAVISK_STDCALL* set_named_variable_value)(int32_t id, double value);
    void* slots50to62[13];
    int32_t(TAVISK_STDCALL* execute_calculator_code)(const char* code, double* number,
                                                     int32_t* integer, const char** text);
    void* slots64to66[3];
    int32_t(TAVISK_STDCALL* get_units_enum)(const char* name);
    int32_t(TAVISK_STDCALL* get_aircraft_var_enum)(const char* name);
    double(TAVISK_STDCALL* aircraft_varget)(int32_t variable, int32_t units, int32_t index);
    void* slot70;
    PanelCCallback*(TAVISK_STDCALL* panel_get_registered_c_callback)(const char* name);
    AircraftCCallback*(TAVISK_STDCALL* panel_get_aircraft_c_callback)(const char* name);
    void* slots73to79[7];
};

#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(pop)
#endif

// Panel service ids passed to the gauge callback.
enum ServiceId : int32_t {
    kPreQuery = 0,
    kPostQuery = 1,
    kPreInstall = 2,
    kPostInstall = 3,
    kPreInitialize = 4,
    kPostInitialize = 5,
    kPreUpdate = 6,
    kPostUpdate = 7,
    kPreGenerate = 8,
    kPostGenerate = 9,
    kPreDraw = 10,
    kPostDraw = 11,
    kPreKill = 12,
    kPostKill = 13,
    kConnectToWindow = 14,
    kDisconnect = 15,
    kPanelOpen = 16,
    kPanelClose = 17,
};

// Module-variable tokens the system reads.
enum VarToken : uint32_t {
    kAdf1Frequency = 16,
    kAdf1ExtendedFrequency = 18,
    kNav1Frequency = 24,
    kNav2Frequency = 27,
    kVor1Course = 45,
    kVor1Ident = 47,
    kVor2Course = 54,
    kVor2Ident = 56,
    kModuleVar60 = 60,
    kPlaneLatitude = 71,
    kPlaneLongitude = 72,
    kMagneticVariation = 82,
    kSimulationTime = 604,
};

// Key events the system sends.
enum KeyEvent : uint32_t {
    kNav1RadioSet = 65708,
    kNav2RadioSet = 65709,
    kVor1Set = 65716,
    kVor2Set = 65717,
    kAdfSetLow = 66122,
    kAdfSetHigh = 66123,
    kAdf2CompleteSet = 66556,
};

}  // namespace gauge

// The two exported records. ImportTable is filled by the simulator before any gauge routine runs.
extern "C" {
extern TAVISK_EXPORT gauge::ImportTableRecord ImportTable;
extern TAVISK_EXPORT gauge::ModuleLinkage Linkage;
}
