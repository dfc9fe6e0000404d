// Data pages shared by both looks and the radio callbacks. Filled in by the navigation work.
#include "fmc/fmc.h"

namespace fmc {
void FMC::refreshRadioIdents() {}
void FMC::renderDataIndex() {}
void FMC::renderNavaid() {}
void FMC::renderAirport() {}
void FMC::renderRunways() {}
void FMC::renderComs() {}
void FMC::dataIndexKey(int) {}
void FMC::airportPageKey(int) {}
void FMC::navaidPageCallback(const void*) {}
void FMC::airportPageCallback(const void*) {}
void FMC::departuresPageCallback(const void*) {}
void FMC::arrivalsPageCallback(const void*) {}
void FMC::vorRadioCallback(const void*) {}
void FMC::adfRadioCallback(const void*) {}
}  // namespace fmc
