// Flight plan export. Filled in by the navigation work.
#include "fmc/fmc.h"

namespace fmc {
bool FMC::exportFlightPlan() {
    return false;
}
}  // namespace fmc
