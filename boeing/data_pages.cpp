// The shared data pages as the Boeing look shows them. The approach settings and the paging of the
// runway and frequency lists are added by the data page work that follows.
#include "boeing/boeing_fmc.h"

namespace boeing {

void BoeingFMC::renderDataIndex() {
    FMC::renderDataIndex();
}

void BoeingFMC::renderRunways() {
    FMC::renderRunways();
}

void BoeingFMC::renderComs() {
    FMC::renderComs();
}

void BoeingFMC::dataIndexKey(int key) {
    FMC::dataIndexKey(key);
}

void BoeingFMC::airportPageKey(int key) {
    FMC::airportPageKey(key);
}

}  // namespace boeing
