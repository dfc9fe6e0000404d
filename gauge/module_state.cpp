#include "gauge/module_state.h"

#include <cstring>

namespace gauge {

fmc::FMC* activeFmc = nullptr;
serverlink::SocketManager* activeSocket = nullptr;
void* sharedData = nullptr;

namespace {
constexpr size_t kSharedModeOffset = 52;
constexpr size_t kCentreWaypointOffset = 84;

// The block belongs to another gauge: read and write its fields bytewise, never as our type.
int32_t readField(size_t offset) {
    int32_t value = 0;
    if (sharedData != nullptr) {
        std::memcpy(&value, static_cast<const char*>(sharedData) + offset, sizeof value);
    }
    return value;
}
}  // namespace

int32_t sharedMode() {
    return readField(kSharedModeOffset);
}

int32_t centreWaypoint() {
    return readField(kCentreWaypointOffset);
}

void setCentreWaypoint(int32_t index) {
    if (sharedData != nullptr) {
        std::memcpy(static_cast<char*>(sharedData) + kCentreWaypointOffset, &index, sizeof index);
    }
}

}  // namespace gauge
