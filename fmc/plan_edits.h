// Module-wide state of the flight plan edits.
#pragma once

#include <cstdint>

namespace fmc {

// Numbers the WPT-nn waypoints of latitude / longitude entries; starts at 1, never reset.
extern int32_t userWaypointCounter;

}  // namespace fmc
