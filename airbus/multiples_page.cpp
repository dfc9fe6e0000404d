// MULTIPLES page: drawn and keyed by the candidate choice work that follows.
#include "airbus/airbus_fmc.h"

namespace airbus {

void AirbusFMC::renderMultiples() {}
void AirbusFMC::multiplesPageKey(int) {}

}  // namespace airbus
