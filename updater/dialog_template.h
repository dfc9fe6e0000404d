// Dialog 102 as data: the toolkits lay their windows out from it (the Win32 resource script
// holds the same table).
#pragma once

#include "updater/controls.h"

namespace updater {

enum class ControlKind { GroupBox, Label, Edit, Button, DropDownList };

struct ControlTemplate {
    ControlKind kind;
    int id;  // -1 for the static ones
    const char* text;
    int x, y, width, height;  // dialog units; a list's height includes its open list
    bool centred = false;     // centred read-only edit
};

inline constexpr const char* kDialogCaption = "Tavisk Mobile Panel Updater";
inline constexpr int kDialogWidth = 291;
inline constexpr int kDialogHeight = 273;
inline constexpr int kDialogFontPoints = 8;

inline constexpr ControlTemplate kDialogControls[] = {
    {ControlKind::GroupBox, -1, "Flight Sim Configuration", 7, 7, 277, 44},
    {ControlKind::Label, -1, "Location", 18, 25, 28, 8},
    {ControlKind::Edit, kLocationField, "", 54, 23, 164, 14},
    {ControlKind::Button, kChangeButton, "Change...", 222, 23, 50, 14},
    {ControlKind::GroupBox, -1, "Aircraft Library", 7, 52, 277, 75},
    {ControlKind::Label, -1, "Manufacturer", 18, 69, 44, 8},
    {ControlKind::DropDownList, kManufacturerList, "", 92, 66, 180, 154},
    {ControlKind::Label, -1, "Model", 18, 84, 20, 8},
    {ControlKind::DropDownList, kModelList, "", 92, 81, 180, 99},
    {ControlKind::Label, -1, "Variation", 18, 98, 29, 8},
    {ControlKind::DropDownList, kVariationList, "", 92, 96, 180, 90},
    {ControlKind::Edit, kStatusField, "", 18, 112, 252, 12, true},
    {ControlKind::GroupBox, -1, "Tavisk Addition to Panel", 7, 129, 277, 107},
    {ControlKind::Label, -1,
     "This software adds the Tavisk Mobile Data Collector Gauge (VURE) in charge of collecting "
     "data for the Tavisk Mobile server. Please select the look-and-feel that corresponds to the "
     "Tavisk Mobile you are using and press the button to proceed.",
     14, 146, 260, 34},
    {ControlKind::Label, -1, "Look-and-Feel :", 18, 188, 51, 8},
    {ControlKind::DropDownList, kLookList, "", 79, 185, 66, 36},
    {ControlKind::Button, kAddButton, "Add Tavisk VURE to Panel", 72, 212, 145, 14},
    {ControlKind::Button, kCloseButton, "Close", 234, 252, 50, 14},
};

// Dialog units to pixels for an 8-point dialog font at 96 dpi: its average character is 6 by 13
// pixels, and a dialog unit is a quarter of its width and an eighth of its height.
inline constexpr int kBaseUnitX = 6;
inline constexpr int kBaseUnitY = 13;
inline constexpr int dluToPixelsX(int x) {
    return (x * kBaseUnitX + 2) / 4;
}
inline constexpr int dluToPixelsY(int y) {
    return (y * kBaseUnitY + 4) / 8;
}
// The closed height of a drop-down list: one edit line of an 8-point font.
inline constexpr int kDropDownClosedHeight = 14;

}  // namespace updater
