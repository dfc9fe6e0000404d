// PROGRESS page: drawn by the progress work that follows; its keys are routed by lineSelect.
#include "boeing/boeing_fmc.h"

namespace boeing {

void BoeingFMC::renderProgress() {}

}  // namespace boeing
