// INIT page: drawn and keyed by the route initialisation work that follows.
#include "airbus/airbus_fmc.h"

namespace airbus {

void AirbusFMC::renderInit() {}
void AirbusFMC::initPageKey(int) {}

}  // namespace airbus
