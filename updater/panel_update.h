// Adding the data collector gauge to an aircraft's panel.cfg.
#pragma once

#include <string>

#include "updater/library.h"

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
