// A steady tick (update and the unchanged page) on every Airbus page, with a 100-waypoint plan
// (KSEA, P0001 ... P0098, KPDX, active leg 1).
#include <initializer_list>
#include <string>
#include <utility>

#include "bench/support/gauge_ticker.h"

namespace {

using benchsupport::PageSteps;

constexpr const char* kMenu = "PAGE:MENU:SELECT DESIRED SYSTEM:";

// The key words, each followed by the page prefix expected once it is handled.
PageSteps keys(std::initializer_list<std::pair<const char*, const char*>> steps) {
    PageSteps out;
    for (const auto& [word, prefix] : steps) {
        out.keys.push_back(std::string("btnA_") + word);
        out.prefixes.emplace_back(prefix);
    }
    return out;
}

// An identifier typed on the DATA index page, then the line key of its kind.
PageSteps lookup(const char* ident, const char* key, const char* page) {
    PageSteps out = keys({{"DATA", "PAGE:DATA:"}});
    for (const char* c = ident; *c != '\0'; ++c) {
        out.keys.push_back(std::string("btnA_") + *c);
        out.prefixes.emplace_back("PAGE:DATA:");
    }
    out.keys.push_back(std::string("btnA_") + key);
    out.prefixes.emplace_back(page);
    return out;
}

PageSteps then(PageSteps steps, const char* word, const char* prefix) {
    steps.keys.push_back(std::string("btnA_") + word);
    steps.prefixes.emplace_back(prefix);
    return steps;
}

void BM_AirbusPage(benchmark::State& state, PageSteps steps) {
    benchsupport::pageTick(state, module::Look::Airbus, kMenu, steps);
}

#define AIRBUS_PAGE(name, steps) \
    BENCHMARK_CAPTURE(BM_AirbusPage, name, steps)->Unit(benchmark::kMicrosecond)

AIRBUS_PAGE(menu, PageSteps{});
AIRBUS_PAGE(data, keys({{"DATA", "PAGE:DATA:"}}));
AIRBUS_PAGE(f_pln, keys({{"FPLN", "PAGE:F-PLN:"}}));
AIRBUS_PAGE(dir, keys({{"DIR", "PAGE:DIR:"}}));
AIRBUS_PAGE(init, keys({{"INIT", "PAGE:INIT:"}}));
AIRBUS_PAGE(waypoint_departure, keys({{"FPLN", "PAGE:F-PLN:"}, {"lsk1", "PAGE:KSEA DEPARTURE:"}}));
AIRBUS_PAGE(waypoint_middle, keys({{"FPLN", "PAGE:F-PLN:"}, {"lsk2", "PAGE:WPT P0001:"}}));
AIRBUS_PAGE(waypoint_arrival, keys({{"FPLN", "PAGE:F-PLN:"}, {"lsk6", "PAGE:KPDX ARRIVAL:"}}));
AIRBUS_PAGE(radio_nav, keys({{"RADNAV", "PAGE:RADIO NAV:"}}));
AIRBUS_PAGE(multiples, lookup("TWN", "lsk2", "PAGE:MULTIPLES:"));
AIRBUS_PAGE(navaid, lookup("SEA", "lsk2", "PAGE:SEA VOR:"));
AIRBUS_PAGE(airport, lookup("KSEA", "lsk1", "PAGE:KSEA AIRPORT:"));
AIRBUS_PAGE(runways,
            then(lookup("KSEA", "lsk1", "PAGE:KSEA AIRPORT:"), "lsk5", "PAGE:KSEA RUNWAYS:"));
AIRBUS_PAGE(coms, then(lookup("KSEA", "lsk1", "PAGE:KSEA AIRPORT:"), "rsk5", "PAGE:KSEA COMS:"));

}  // namespace

BENCHMARK_MAIN();
