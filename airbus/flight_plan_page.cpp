// F-PLN and DIR pages: drawn and keyed by the flight plan work that follows.
#include "airbus/airbus_fmc.h"

namespace airbus {

void AirbusFMC::renderFlightPlan() {}
void AirbusFMC::flightPlanPageKey(int) {}
void AirbusFMC::renderDirectTo() {}
void AirbusFMC::directToPageKey(int) {}

}  // namespace airbus
