// Module-wide state shared by the two gauges.
#pragma once

#include <cstdint>

namespace fmc {
class FMC;
}
namespace serverlink {
class SocketManager;
}

namespace gauge {

extern fmc::FMC* activeFmc;
extern serverlink::SocketManager* activeSocket;
extern void* sharedData;  // block published by a companion gauge as "NUXA_SHARED_DATA"

// The companion block's two fields, by byte offset; both are 0 without a block.
int32_t sharedMode();
int32_t centreWaypoint();
void setCentreWaypoint(int32_t index);

}  // namespace gauge
