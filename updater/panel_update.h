// Adding the data collector gauge to an aircraft's panel.cfg.
#pragma once

#include <string>

#include "updater/library.h"

namespace platform {
class ProfileFile;
}

namespace updater {

// Gauge reference for the look list's selection: 0 Airbus, 1 Boeing 737, anything else none.
const char* gaugeReference(int lookSelection);

enum class SectionOutcome {
    Added,
    AlreadyPresent,
    NotDefined,
    ReadFailed,
    BackupFailed,
    WriteFailed
};

// Where the gauge goes in a section of a panel.cfg as read: nowhere when ours is already among
// its gauge keys, else the first free key "GaugeNN" from Gauge00 on.
struct GaugeSlot {
    bool present = false;
    char key[16] = {};
};
GaugeSlot gaugeSlot(const platform::ProfileFile& panel, const char* section);

// The line written under that key for a gauge reference: placed at 0, 0 and 1 x 1.
std::string gaugeLine(const char* gaugeRef);

// Adds the gauge line to one panel section ([Window00] or [VCockpit01]) of the file at path,
// after a backup. `defined` is whether the section had "Gauge01" before any change was made.
SectionOutcome addGaugeToSection(const std::string& panelPath, const char* section, bool defined,
                                 const char* gaugeRef);

// Backup path: the panel path with its last three characters replaced by "bak".
std::string backupPath(const std::string& panelPath);

struct AddGaugeResult {
    bool aircraftFound = false;
    bool succeeded = false;  // every section added, already present or not defined
    std::string message;     // the report, or "Please select an aircraft."
};

// What the "Add Tavisk VURE to Panel" button does, without showing anything.
AddGaugeResult addGauge(const AircraftLibrary& library, const std::string& manufacturer,
                        const std::string& model, const std::string& variation, int lookSelection);

}  // namespace updater
