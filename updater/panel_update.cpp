/*
 * Adds a gauge line to the 2D and 3D sections of an aircraft's panel.cfg and reports how each
 * went. addGauge finds the aircraft in the library, notes which sections are defined, and passes
 * them one after the other to addGaugeToSection. That loads the file afresh, since the first
 * section's write may have changed it, asks gaugeSlot for a free key, makes sure there is a backup
 * and writes last. Each outcome becomes a line of the message, and one failure makes the whole
 * result unsuccessful.
 */
#include "updater/panel_update.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/files.h"
#include "platform/profile.h"

namespace updater {

namespace {

constexpr const char* kGaugePrefix = "TaviskMobile";
constexpr int kMaxGaugeNumber = 999;

// Digits after "Gauge" of a gauge key, or none.
std::optional<int> gaugeNumber(std::string_view key) {
    if (key.size() <= 5 || !platform::equalsIgnoreCase(key.substr(0, 5), "gauge")) {
        return std::nullopt;
    }
    int n = 0;
    for (char c : key.substr(5)) {
        // The bound is tested before the next digit is taken in, so a long run of digits is
        // refused before n can overflow. "gauge07" gives 7; "Gauge1a" gives none.
        if (c < '0' || c > '9' || n > kMaxGaugeNumber) {
            return std::nullopt;
        }
        n = n * 10 + (c - '0');
    }
    return n;
}

// k2d and k3d fill this by position, so a new or moved field must be matched in both. The texts
// are joined without separators, so each brings its own newline.
struct SectionTexts {
    const char* section;
    const char* present;
    const char* added;
    const char* notDefined;
    const char* readFailed;
    const char* backupFailed;
    const char* writeFailed;
};

constexpr SectionTexts k2d = {
    "Window00",
    "- Already present in the 2D panel of this aircraft.\n",
    "- Correctly added to the 2D Panel.\n",
    "- Not added in 2D Panel (does not exist for this aircraft)\n",
    "- Not added to the 2D Panel: panel.cfg could not be read.\n",
    "- Not added to the 2D Panel: the backup panel.bak could not be made.\n",
    "- Not added to the 2D Panel: panel.cfg could not be written.\n",
};

constexpr SectionTexts k3d = {
    "VCockpit01",
    "- Already present in the 3D panel (VC) of this aircraft.\n",
    "- Correctly added to the 3D Panel (virtual cockpit)\n",
    "- Not added to the 3D Panel because it is not defined for this aircraft.\n",
    "- Not added to the 3D Panel (virtual cockpit): panel.cfg could not be read.\n",
    "- Not added to the 3D Panel (virtual cockpit): the backup panel.bak could not be made.\n",
    "- Not added to the 3D Panel (virtual cockpit): panel.cfg could not be written.\n",
};

const char* outcomeText(const SectionTexts& texts, SectionOutcome outcome) {
    switch (outcome) {
        case SectionOutcome::Added:
            return texts.added;
        case SectionOutcome::AlreadyPresent:
            return texts.present;
        case SectionOutcome::NotDefined:
            return texts.notDefined;
        case SectionOutcome::ReadFailed:
            return texts.readFailed;
        case SectionOutcome::BackupFailed:
            return texts.backupFailed;
        case SectionOutcome::WriteFailed:
            return texts.writeFailed;
    }
    return "";
}

// AlreadyPresent and NotDefined are not failures, so an aircraft without a virtual cockpit section
// can still succeed.
bool isFailure(SectionOutcome outcome) {
    return outcome == SectionOutcome::ReadFailed || outcome == SectionOutcome::BackupFailed ||
           outcome == SectionOutcome::WriteFailed;
}

}  // namespace

// Each reference begins with kGaugePrefix, by which gaugeSlot later recognises the line as ours. A
// name with another beginning would be added again on every run.
const char* gaugeReference(int lookSelection) {
    switch (lookSelection) {
        case 0:
            return "TaviskMobile!AirbusZADOveriz";
        case 1:
            return "TaviskMobile!BoeingZADOveriz";
        default:
            return "TaviskMobile!NoGaugeDefined";
    }
}

std::string backupPath(const std::string& panelPath) {
    if (panelPath.size() < 3) {
        return panelPath + "bak";
    }
    // Swaps the last three characters, so "panel.cfg" becomes "panel.bak".
    return panelPath.substr(0, panelPath.size() - 3) + "bak";
}

GaugeSlot gaugeSlot(const platform::ProfileFile& panel, const char* section) {
    GaugeSlot slot;
    // Ours anywhere among the gauge keys counts, also after a gap in the numbering.
    panel.forEachEntry(section, [&](std::string_view key, std::string_view value) {
        // The key matches in any letter case, but the value must begin with the prefix exactly.
        if (gaugeNumber(key) && value.substr(0, std::strlen(kGaugePrefix)) == kGaugePrefix) {
            slot.present = true;
        }
    });
    if (slot.present) {
        // The key is not filled in on this path; use it only when present is false.
        return slot;
    }
    std::string ignored;
    // Takes the lowest free number from 0 up: with Gauge00, Gauge01 and Gauge03 in use, the result
    // is Gauge02.
    for (int freeNumber = 0;; ++freeNumber) {
        std::snprintf(slot.key, sizeof slot.key, "Gauge%02d", freeNumber);
        if (!panel.get(section, slot.key, ignored)) {
            return slot;
        }
    }
}

std::string gaugeLine(const char* gaugeRef) {
    return std::string(gaugeRef) + ", 0, 0, 1, 1";
}

SectionOutcome addGaugeToSection(const std::string& panelPath, const char* section, bool defined,
                                 const char* gaugeRef) {
    if (!defined) {
        return SectionOutcome::NotDefined;
    }
    platform::ProfileFile file;
    if (!file.load(panelPath)) {
        return SectionOutcome::ReadFailed;
    }
    const GaugeSlot slot = gaugeSlot(file, section);
    if (slot.present) {
        return SectionOutcome::AlreadyPresent;
    }

    // No change without a backup; an existing backup holds the file before our first change.
    std::string backup = platform::resolvePath(backupPath(panelPath));
    // When both sections are changed, the first call makes the backup and the second finds it and
    // leaves it, so it never holds a half-updated file.
    if (!platform::fileExists(backup) && !platform::copyFileNoOverwrite(panelPath, backup)) {
        return SectionOutcome::BackupFailed;
    }
    if (!platform::writeProfileString(panelPath.c_str(), section, slot.key,
                                      gaugeLine(gaugeRef).c_str())) {
        return SectionOutcome::WriteFailed;
    }
    return SectionOutcome::Added;
}

AddGaugeResult addGauge(const AircraftLibrary& library, const std::string& manufacturer,
                        const std::string& model, const std::string& variation, int lookSelection) {
    AddGaugeResult result;
    std::string panelPath;
    library.forEach([&](const AircraftEntry& e) {
        // forEach cannot be left early, so the flag makes the first match win.
        if (!result.aircraftFound && platform::equalsIgnoreCase(e.model, model) &&
            platform::equalsIgnoreCase(e.manufacturer, manufacturer) &&
            platform::equalsIgnoreCase(e.variation, variation)) {
            result.aircraftFound = true;
            // Copied out because the entry may be replaced once forEach releases the lock. The
            // file work below then runs without blocking a scan.
            panelPath = e.panelConfigPath;
        }
    });
    if (!result.aircraftFound) {
        result.message = "Please select an aircraft.";
        return result;
    }
    const char* gaugeRef = gaugeReference(lookSelection);

    // Both sections' presence is read before any change is made.
    platform::ProfileFile before;
    // These values stand if the load below fails, so both sections report a read failure.
    SectionOutcome outcome2d = SectionOutcome::ReadFailed;
    SectionOutcome outcome3d = SectionOutcome::ReadFailed;
    if (before.load(panelPath)) {
        std::string ignored;
        // A section counts as defined only if it has a Gauge01 key; one with just Gauge00 is
        // reported as not defined and left unchanged.
        bool has2d = before.get(k2d.section, "Gauge01", ignored);
        bool has3d = before.get(k3d.section, "Gauge01", ignored);
        outcome2d = addGaugeToSection(panelPath, k2d.section, has2d, gaugeRef);
        outcome3d = addGaugeToSection(panelPath, k3d.section, has3d, gaugeRef);
    }

    result.message = "Tavisk Mobile Data collector gauge:\n";
    result.message += outcomeText(k2d, outcome2d);
    result.message += outcomeText(k3d, outcome3d);
    result.succeeded = !isFailure(outcome2d) && !isFailure(outcome3d);
    return result;
}

}  // namespace updater
