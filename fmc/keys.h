// A key of the CDU as the FMC receives it, whichever look's key word named it.
#pragma once

#include <cstdint>

namespace fmc {

// Function keys of both looks; each look acts on its own and ignores the other's.
enum class FunctionKey : uint8_t {
    // Airbus
    Init,
    Direct,
    FlightPlan,
    RadioNav,
    Data,
    Menu,
    Airport,
    Up,
    Down,
    // Boeing (its MENU key is Menu)
    Delete,
    InitRef,
    Legs,
    Route,
    DepArr,
    Progress,
    NextPage,
    PrevPage,
};

struct KeyPress {
    enum class Kind : uint8_t { None, Clear, Character, LineSelect, Function };

    Kind kind = Kind::None;
    char character = '\0';                     // Kind::Character
    int lineKey = -1;                          // Kind::LineSelect: 0-11
    FunctionKey function = FunctionKey::Init;  // Kind::Function
};

}  // namespace fmc
