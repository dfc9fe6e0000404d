// Scratchpad entries through every entry reader: the number readers and the field splitting and
// coordinate reading of the flight plan edits, then the entry as a pilot would leave it in the
// scratchpad, taken by a line-select key of one page of a look (numbers, airports, coordinates,
// place / bearing / distance, runways, plan file names), over the stand-in's GPS module with the
// shipped navigation data and its built-in plan.
//
// Input: byte 0 picks the look (even Airbus, odd Boeing) and the page (the rest of it, modulo
// the look's page count); byte 1 the line-select key (modulo 12: 1L-6L, then 1R-6R); the bytes
// after them are the entry. One key an input: a frame syncs the plan with the GPS module, and
// keeping frames few is what makes the target fast enough to search deep.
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

// The entry on one key of the page as drawn, and the answers that come after it.
template <typename Look>
void pressKey(const char* entry, int32_t page, int key) {
    World& w = world();
    w.startFlight();
    fmc::userWaypointCounter = 1;
    auto look = std::make_unique<Look>();
    if (!look->valid()) {
        return;
    }
    gauge::activeFmc = look.get();
    // The first frame syncs the plan; a tenth of a second is a frame at the simulator's rates.
    auto frame = [&](double seconds) {
        w.simulator->advanceTime(seconds);
        look->update();
    };
    frame(0.6);
    look->showPage(page);
    frame(0.1);
    textutil::copyText(look->scratchpad, entry);
    look->lineSelect(key);
    // The plan synced again after an edit; answers that come later (facility details,
    // searches) reach the page that asked.
    frame(0.6);
    frame(0.1);
    frame(0.1);
    gauge::activeFmc = nullptr;
    w.emptyDocuments();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The scratchpad holds 49 characters: typing stops there.
    if (size < 2 || size > 65) {
        return 0;
    }
    const std::string entry(reinterpret_cast<const char*>(data) + 2, size - 2);
    readers(entry.c_str());
    const int selector = data[0];
    const int key = fmc::k1L + data[1] % (fmc::k6R - fmc::k1L + 1);
    if (selector % 2 == 0) {
        pressKey<airbus::AirbusFMC>(entry.c_str(), selector / 2 % airbus::kPageCount, key);
    } else {
        pressKey<boeing::BoeingFMC>(entry.c_str(), selector / 2 % boeing::kPageCount, key);
    }
    return 0;
}
