// DEP/ARR INDEX, DEPARTURES and ARRIVALS: drawn and keyed by the runway choice work that follows.
#include "boeing/boeing_fmc.h"

namespace boeing {

void BoeingFMC::renderDepArrIndex() {}
void BoeingFMC::renderRunwayList() {}
void BoeingFMC::depArrPageKey(int) {}

}  // namespace boeing
