// Scratchpad entries through every entry reader: the number readers and the field splitting and
// coordinate reading of the flight plan edits, then the entry as a pilot would leave it in the
// scratchpad, taken by every line-select key of one page of a look (numbers, airports,
// coordinates, place / bearing / distance, runways, plan file names), over the stand-in's GPS
// module with the shipped navigation data and its built-in plan.
//
// Input: byte 0 picks the look (even Airbus, odd Boeing) and the page (the rest of it, modulo
// the look's page count); the bytes after it are the entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "airbus/airbus_fmc.h"
#include "boeing/boeing_fmc.h"
#include "fmc/entry.h"
#include "fmc/plan_edits.h"
#include "fmc/screen.h"
#include "gauge/log.h"
#include "gauge/module_state.h"
#include "sim/gps/gps_stand_in.h"
#include "sim/simulator.h"
#include "tests/fuzz/stand_in_world.h"
#include "textutil/bounded.h"

namespace {

using World = fuzzsupport::StandInWorld;

World& world() {
    static World w;
    return w;
}

void readers(const char* text) {
    double decimal = 0.0;
    int32_t integer = 0;
    fmc::readDecimal(text, decimal);
    fmc::readInteger(text, integer);
    for (const char* separator : {"/", " "}) {
        fmc::EntryFields fields = fmc::splitEntry(text, separator);
        for (const char* field : {fields.a, fields.b, fields.c}) {
            long long degrees = 0;
            double minutes = 0.0;
            fmc::readDegreesMinutes(field, degrees, minutes);
        }
    }
}

// The entry on every key of the page, each from the page as drawn.
template <typename Look>
void everyKey(const char* entry, int32_t page) {
    World& w = world();
    w.startFlight();
    fmc::userWaypointCounter = 1;
    auto look = std::make_unique<Look>();
    if (!look->valid()) {
        return;
    }
    gauge::activeFmc = look.get();
    auto frame = [&] {
        w.simulator->advanceTime(0.6);
        look->update();
    };
    frame();
    for (int key = fmc::k1L; key <= fmc::k6R; ++key) {
        look->showPage(page);
        frame();
        textutil::copyText(look->scratchpad, entry);
        look->lineSelect(key);
        frame();
    }
    // Answers that come later (facility details, searches) reach the pages that asked.
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    gauge::activeFmc = nullptr;
    w.emptyDocuments();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The scratchpad holds 49 characters: typing stops there.
    if (size == 0 || size > 64) {
        return 0;
    }
    const std::string entry(reinterpret_cast<const char*>(data) + 1, size - 1);
    readers(entry.c_str());
    const int selector = data[0];
    if (selector % 2 == 0) {
        everyKey<airbus::AirbusFMC>(entry.c_str(), selector / 2 % airbus::kPageCount);
    } else {
        everyKey<boeing::BoeingFMC>(entry.c_str(), selector / 2 % boeing::kPageCount);
    }
    return 0;
}
