// RADIO NAV page: drawn and keyed by the radio tuning work that follows.
#include "airbus/airbus_fmc.h"

namespace airbus {

void AirbusFMC::renderRadioNav() {}
void AirbusFMC::radioNavPageKey(int) {}

}  // namespace airbus
