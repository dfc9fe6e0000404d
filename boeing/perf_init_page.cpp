// PERF INIT page: drawn and keyed by the performance entry work that follows.
#include "boeing/boeing_fmc.h"

namespace boeing {

void BoeingFMC::renderPerfInit() {}
void BoeingFMC::perfInitPageKey(int) {}

}  // namespace boeing
