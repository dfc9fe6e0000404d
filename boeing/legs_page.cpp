// LEGS page: drawn and keyed by the flight plan work that follows.
#include "boeing/boeing_fmc.h"

namespace boeing {

void BoeingFMC::renderLegs() {}
void BoeingFMC::legsPageKey(int) {}

}  // namespace boeing
