// Waypoint page (DEPARTURE / ARRIVAL): drawn and keyed by the runway choice work that follows.
#include "airbus/airbus_fmc.h"

namespace airbus {

void AirbusFMC::renderWaypointPage() {}
void AirbusFMC::waypointPageKey(int) {}

}  // namespace airbus
