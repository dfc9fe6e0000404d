// The Airbus colours of the data pages both looks share; the drawing itself is the base's.
#include <initializer_list>

#include "airbus/airbus_fmc.h"

namespace airbus {

using fmc::left;
using fmc::right;

namespace {
// Label and data of the places that show a value: white label over cyan data.
void valueColours(fmc::Screen& s, std::initializer_list<int> indexes) {
    for (int index : indexes) {
        s.label(index).colour(kWhite);
        s.data(index).colour(kCyan);
    }
}
}  // namespace

void AirbusFMC::renderDataIndex() {
    FMC::renderDataIndex();
    fmc::Screen s = screen();
    for (int row : {1, 2, 3, 4, 6}) {
        s.data(left(row)).colour(kWhite);
    }
    s.data(right(4)).colour(kCyan);  // version
}

void AirbusFMC::renderNavaid() {
    FMC::renderNavaid();
    fmc::Screen s = screen();
    valueColours(s, {left(1), left(4), right(4)});
    s.data(left(6)).colour(kWhite);  // <RETURN
}

void AirbusFMC::renderAirport() {
    FMC::renderAirport();
    fmc::Screen s = screen();
    valueColours(s, {left(1), left(4), right(4)});
    s.data(left(5)).colour(kWhite);   // <RWYS
    s.data(right(5)).colour(kWhite);  // COMS>
    s.data(left(6)).colour(kWhite);   // <RETURN
}

void AirbusFMC::renderRunways() {
    FMC::renderRunways();
    fmc::Screen s = screen();
    for (int row = 1; row <= fmc::kListRows; ++row) {
        s.data(left(row)).colour(kCyan);
        s.data(right(row)).colour(kCyan);
        s.label(left(row + 1)).colour(kCyan);  // length of the runway above
    }
    s.data(left(6)).colour(kWhite);  // <RETURN
}

void AirbusFMC::renderComs() {
    FMC::renderComs();
    fmc::Screen s = screen();
    for (int row = 1; row <= fmc::kListRows; ++row) {
        s.data(left(row)).colour(kCyan);
        s.data(right(row)).colour(kCyan);
    }
    s.data(left(6)).colour(kWhite);  // <RETURN
}

}  // namespace airbus
