// The Airbus colours of the data pages both looks share; the drawing itself is the base's.
#include <initializer_list>

#include "airbus/airbus_fmc.h"

namespace airbus {

namespace {
// Row r left is index r - 1, row r right is index r + 5.
constexpr int left(int row) {
    return row - 1;
}
constexpr int right(int row) {
    return row + 5;
}
}  // namespace

void AirbusFMC::renderDataIndex() {
    FMC::renderDataIndex();
    for (int row = 1; row <= 4; ++row) {
        dataLines[left(row)].colour = kWhite;
    }
    dataLines[left(6)].colour = kWhite;
    dataLines[right(4)].colour = kCyan;  // version
}

void AirbusFMC::renderNavaid() {
    FMC::renderNavaid();
    for (int index : {left(1), left(4), right(4)}) {
        labelLines[index].colour = kWhite;
        dataLines[index].colour = kCyan;
    }
    dataLines[left(6)].colour = kWhite;  // <RETURN
}

void AirbusFMC::renderAirport() {
    FMC::renderAirport();
    for (int index : {left(1), left(4), right(4)}) {
        labelLines[index].colour = kWhite;
        dataLines[index].colour = kCyan;
    }
    dataLines[left(5)].colour = kWhite;   // <RWYS
    dataLines[right(5)].colour = kWhite;  // COMS>
    dataLines[left(6)].colour = kWhite;   // <RETURN
}

void AirbusFMC::renderRunways() {
    FMC::renderRunways();
    const int rows = static_cast<int>(lineCount / 2) - 1;
    for (int row = 1; row <= rows; ++row) {
        dataLines[left(row)].colour = kCyan;
        dataLines[right(row)].colour = kCyan;
        labelLines[left(row + 1)].colour = kCyan;  // length of the runway above
    }
    dataLines[left(6)].colour = kWhite;  // <RETURN
}

void AirbusFMC::renderComs() {
    FMC::renderComs();
    const int rows = static_cast<int>(lineCount / 2) - 1;
    for (int row = 1; row <= rows; ++row) {
        dataLines[left(row)].colour = kCyan;
        dataLines[right(row)].colour = kCyan;
    }
    dataLines[left(6)].colour = kWhite;  // <RETURN
}

}  // namespace airbus
