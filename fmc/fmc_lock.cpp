/*
 * Provides one shared mutex, constructed thread-safely on the first call.
 */
#include "fmc/fmc_lock.h"

namespace fmc {

std::mutex& fmcLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace fmc
