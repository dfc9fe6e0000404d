// Mirror of the GPS flight plan. Filled in by the navigation work.
#include "fmc/fmc.h"

namespace fmc {
void FMC::syncFlightPlan() {}
}  // namespace fmc
