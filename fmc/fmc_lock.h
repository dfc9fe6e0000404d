#pragma once

#include <mutex>

namespace fmc {

// The one lock around each tick's work and each received text's handling.
std::mutex& fmcLock();

}  // namespace fmc
