// The exported records, the two gauges and their lifecycle.
#include "module/module.h"

#include <cinttypes>
#include <cstddef>
#include <mutex>
#include <new>

#include "airbus/airbus_fmc.h"
#include "boeing/boeing_fmc.h"
#include "fmc/fmc_lock.h"
#include "gauge/log.h"
#include "gauge/module_state.h"
#include "gauge/simulator.h"
#include "serverlink/look_socket.h"
#include "serverlink/socket_manager.h"

namespace module {

// This module implements the gauge interface: its records and calls are used unqualified.
using namespace gauge;

namespace {

constexpr uint32_t kHeaderVersion = 800;
constexpr uint32_t kImageResource = 4096;
constexpr uint32_t kDefaultWidthMm = 10;
constexpr const char* kSharedDataName = "NUXA_SHARED_DATA";

void TAVISK_STDCALL moduleNothing() {}

// One static image of bitmap 4096 at 0, 0 without flags; the simulator fills in the rest.
constexpr StaticImageElement makeImage() {
    StaticImageElement image{};
    image.header.elementType = 0;
    image.header.resourceId = kImageResource;
    return image;
}
constinit StaticImageElement airbusImage = makeImage();
constinit StaticImageElement boeingImage = makeImage();
ElementHeader* airbusElements[] = {&airbusImage.header, nullptr};
ElementHeader* boeingElements[] = {&boeingImage.header, nullptr};

// The standard routines hand the gauge's element list to the simulator's list functions.
template <GaugeHeader& H>
void TAVISK_STDCALL queryRoutine() {
    FunctionTable* t = functionTable();
    if (t != nullptr && t->element_list_query != nullptr) {
        t->element_list_query(H.elementList[0]);
    }
}
template <GaugeHeader& H>
void TAVISK_STDCALL installRoutine(void* resource) {
    FunctionTable* t = functionTable();
    if (t != nullptr && t->element_list_install != nullptr) {
        t->element_list_install(H.elementList[0], resource);
    }
}
template <GaugeHeader& H>
void TAVISK_STDCALL initialiseRoutine() {
    FunctionTable* t = functionTable();
    if (t != nullptr && t->element_list_initialize != nullptr) {
        t->element_list_initialize(H.elementList[0]);
    }
}
template <GaugeHeader& H>
void TAVISK_STDCALL updateRoutine() {
    FunctionTable* t = functionTable();
    if (t != nullptr && t->element_list_update != nullptr) {
        t->element_list_update(H.elementList[0]);
    }
}
template <GaugeHeader& H>
void TAVISK_STDCALL generateRoutine(uint32_t phase) {
    FunctionTable* t = functionTable();
    if (t != nullptr && t->element_list_generate != nullptr) {
        t->element_list_generate(H.elementList[0], phase);
    }
}
template <GaugeHeader& H>
void TAVISK_STDCALL drawRoutine() {
    FunctionTable* t = functionTable();
    if (t != nullptr && t->element_list_plot != nullptr) {
        t->element_list_plot(H.elementList[0]);
    }
}
template <GaugeHeader& H>
void TAVISK_STDCALL killRoutine() {
    FunctionTable* t = functionTable();
    if (t != nullptr && t->element_list_kill != nullptr) {
        t->element_list_kill(H.elementList[0]);
    }
}

constexpr GaugeHeader makeHeader(const char* name, ElementHeader** elements, GaugeRoutine query,
                                 GaugeInstallRoutine install, GaugeRoutine initialise,
                                 GaugeRoutine update, GaugeGenerateRoutine generate,
                                 GaugeRoutine draw, GaugeRoutine kill, GaugeCallback callback) {
    GaugeHeader h{};
    h.version = kHeaderVersion;
    h.name = name;
    h.elementList = elements;
    h.query = query;
    h.install = install;
    h.initialise = initialise;
    h.update = update;
    h.generate = generate;
    h.draw = draw;
    h.kill = kill;
    h.widthMm = kDefaultWidthMm;
    h.callback = callback;
    return h;
}

GaugeState airbusState;
GaugeState boeingState;

// The companion block belongs to another gauge of the aircraft: it is looked up at each panel
// connection and forgotten at the disconnect, since an aircraft change frees it and publishes
// another while this library stays loaded.
bool sharedLookedUp = false;

struct LookTexts {
    const char* end;
    const char* starting;
};
constexpr LookTexts kAirbusTexts{"Airbus Data Collector Gauge Mobile end...",
                                 "--- Airbus Data Collector Mobile starting !!"};
constexpr LookTexts kBoeingTexts{"Boeing Data Collector Gauge Mobile end...",
                                 "--- Boeing Data Collector Mobile starting !!"};

serverlink::SocketManager* createSocket(Look look) {
    if (look == Look::Airbus) {
        return new (std::nothrow) serverlink::AirbusSocket(linkPort);
    }
    return new (std::nothrow) serverlink::BoeingSocket(linkPort);
}

// A look whose screen lines could not be allocated counts as an allocation failure.
template <typename LookFmc>
fmc::FMC* createValid() {
    auto* f = new (std::nothrow) LookFmc();
    if (f != nullptr && !f->valid()) {
        delete f;
        return nullptr;
    }
    return f;
}

fmc::FMC* createFmc(Look look) {
    return look == Look::Airbus ? createValid<airbus::AirbusFMC>()
                                : createValid<boeing::BoeingFMC>();
}

void disconnect(const LookTexts& texts) {
    logLine("%s", texts.end);
    // The link goes first: its receive thread uses the FMC until it has ended.
    if (activeSocket != nullptr) {
        delete activeSocket;
        logLine("Socket Manager destroyed");
        activeSocket = nullptr;
    }
    std::lock_guard<std::mutex> guard(fmc::fmcLock());
    if (activeFmc != nullptr) {
        delete activeFmc;
        logLine("FMC deleted");
        activeFmc = nullptr;
    }
    sharedData = nullptr;
    sharedLookedUp = false;
}

void gaugeCallback(Look look, GaugeState& state, int32_t serviceId) {
    const LookTexts& texts = look == Look::Airbus ? kAirbusTexts : kBoeingTexts;
    if (serviceId == kDisconnect) {
        disconnect(texts);
        return;
    }

    // Work only when simulation time has moved on: never while paused or going back.
    lookupVar(state.timeVariable);
    double now = state.timeVariable.value.number;
    if (!(now > state.lastTickValue)) {
        return;
    }
    state.lastTickValue = now;

    if (!state.gaugeStarted) {
        logLine("%s", texts.starting);
        readDebugSetting();
        readReconnectSetting();
        state.gaugeStarted = true;
    }
    if (!sharedLookedUp) {
        // No other thread reads the block yet: the link is created after this.
        sharedData = lookupNamedPointer(kSharedDataName);
        sharedLookedUp = true;
        logLine("SharedData initalized : %" PRIXPTR, reinterpret_cast<uintptr_t>(sharedData));
    }

    if (activeSocket == nullptr) {
        logLine("Creating socket...");
        activeSocket = createSocket(look);
    }

    // Update before sending: the page sent at a tick is the page drawn at it.
    std::lock_guard<std::mutex> guard(fmc::fmcLock());
    if (activeFmc != nullptr) {
        activeFmc->update();
    } else {
        logLine("Create new FMC");
        fmc::FMC* created = createFmc(look);
        if (created != nullptr) {
            activeFmc = created;
            activeFmc->update();
        }
    }
    if (activeSocket != nullptr) {
        if (activeSocket->created) {
            activeSocket->sendPage(false);
        } else {
            activeSocket->reconnect();
        }
    }
}

}  // namespace

uint16_t linkPort = serverlink::SERVER_PORT;

constinit GaugeHeader airbusGaugeHeader =
    makeHeader("AirbusZADOveriz", airbusElements, queryRoutine<airbusGaugeHeader>,
               installRoutine<airbusGaugeHeader>, initialiseRoutine<airbusGaugeHeader>,
               updateRoutine<airbusGaugeHeader>, generateRoutine<airbusGaugeHeader>,
               drawRoutine<airbusGaugeHeader>, killRoutine<airbusGaugeHeader>, AirbusGaugeCallback);
constinit GaugeHeader boeingGaugeHeader =
    makeHeader("BoeingZADOveriz", boeingElements, queryRoutine<boeingGaugeHeader>,
               installRoutine<boeingGaugeHeader>, initialiseRoutine<boeingGaugeHeader>,
               updateRoutine<boeingGaugeHeader>, generateRoutine<boeingGaugeHeader>,
               drawRoutine<boeingGaugeHeader>, killRoutine<boeingGaugeHeader>, BoeingGaugeCallback);

GaugeState& gaugeState(Look look) {
    return look == Look::Airbus ? airbusState : boeingState;
}

void TAVISK_STDCALL AirbusGaugeCallback(GaugeHeader*, int32_t serviceId, uint32_t) {
    gaugeCallback(Look::Airbus, airbusState, serviceId);
}

void TAVISK_STDCALL BoeingGaugeCallback(GaugeHeader*, int32_t serviceId, uint32_t) {
    gaugeCallback(Look::Boeing, boeingState, serviceId);
}

}  // namespace module

extern "C" {
TAVISK_EXPORT gauge::ImportTableRecord ImportTable = {{gauge::kFunctionTableId, nullptr},
                                                      {0, nullptr}};
TAVISK_EXPORT gauge::ModuleLinkage Linkage = {
    gauge::kModuleId,
    module::moduleNothing,
    module::moduleNothing,
    0,
    0,
    gauge::kModuleVersion,
    {&module::boeingGaugeHeader, &module::airbusGaugeHeader, nullptr}};
}
