// RTE pages: drawn and keyed by the route work that follows.
#include "boeing/boeing_fmc.h"

namespace boeing {

void BoeingFMC::renderRoute() {}
void BoeingFMC::routePageKey(int) {}

}  // namespace boeing
