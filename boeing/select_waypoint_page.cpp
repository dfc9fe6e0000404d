// SELECT DESIRED WPT page: drawn and keyed by the candidate choice work that follows.
#include "boeing/boeing_fmc.h"

namespace boeing {

void BoeingFMC::renderSelectWaypoint() {}
void BoeingFMC::selectWaypointPageKey(int) {}

}  // namespace boeing
