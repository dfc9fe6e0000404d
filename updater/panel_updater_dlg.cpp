/*
 * Drives the updater's dialog from simulator folder to changed panel. A folder, given at start,
 * looked up by kind or browsed for, goes to startLibraryScan, which hands the library to a scan
 * thread. Its completion is posted back to the dialog's thread, where scanFinished fills the
 * manufacturer, model and variation lists in that order, since each list is filtered by the
 * selections before it. The add button passes the current selections to addGauge and shows its
 * report. The generation number ties each completion to the scan that is still wanted.
 */
#include "updater/panel_updater_dlg.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/profile.h"
#include "updater/panel_update.h"
#include "updater/simulator.h"

namespace updater {

CTaviskMobilePanelUpdaterDlg::CTaviskMobilePanelUpdaterDlg(
    std::optional<std::string> simulatorFolder)
    : CDialogBase(IDD), startFolder_(std::move(simulatorFolder)) {}

// Stops the scan here too, for a dialog destroyed without onDestroy having run: the completion
// callback captures this.
CTaviskMobilePanelUpdaterDlg::~CTaviskMobilePanelUpdaterDlg() {
    scanner_.stop();
}

bool CTaviskMobilePanelUpdaterDlg::onInitDialog() {
    CDialogBase::onInitDialog();
    controls().setIcon(kApplicationIcon);

    // The template's own state: aircraft lists disabled until a scan fills them, look items.
    for (int id : {kManufacturerList, kModelList, kVariationList}) {
        controls().enable(id, false);
    }
    controls().resetContent(kLookList);
    controls().addString(kLookList, "Airbus");
    controls().addString(kLookList, "Boeing 737");

    // Index 1 is Boeing 737. The index is handed to addGauge unchanged as the look selection, so
    // the order of the two items must agree with gaugeReference.
    controls().setCurSel(kLookList, 1);
    if (startFolder_) {
        // Checked before anything is stored, so a wrong folder does not replace the one in the
        // settings. Closing with kCloseButton gives no negative result, so startRefused_ is what
        // tells the application to exit with status 1.
        const std::string why = whyNoSimulatorIn(*startFolder_);
        if (!why.empty()) {
            startRefused_ = true;
            controls().messageBox(why, "Folder Error", MessageIcon::Error);
            endDialog(kCloseButton);
            return true;
        }
    }
    // Without a start folder the dialog begins on P3D. When no folder is known for it, no scan
    // starts and the lists stay disabled.
    std::string folder = startFolder_ ? openOnStartFolder() : setSimulatorKind(kKindP3d);
    controls().setText(kLocationField, folder);
    return true;
}

// As a folder change does: the folder stored for its kind, then the kind set, which writes
// "LastUsedVer" and scans the folder read back.
std::string CTaviskMobilePanelUpdaterDlg::openOnStartFolder() {
    // front() needs at least one kind, which the empty answer from whyNoSimulatorIn has just
    // established. The lowest kind wins: a folder with both fsx.exe and Prepar3D.exe opens as FSX.
    const int32_t kind = simulatorKindsIn(*startFolder_).front();
    storeSimulatorFolder(kind, *startFolder_);
    std::string folder = setSimulatorKind(kind);
    if (folder != *startFolder_) {
        // No settings file to keep it in: scan the folder given all the same.
        folder = *startFolder_;
        // setSimulatorKind may already have started a scan of another folder, such as the
        // registry's. This call raises the generation, so the completion of that first scan is
        // ignored.
        startLibraryScan(folder);
    }
    return folder;
}

void CTaviskMobilePanelUpdaterDlg::onCommand(int id, Notification notification) {
    if (notification == Notification::Clicked) {
        switch (id) {
            case kChangeButton:
                changeSimulatorFolder();
                return;
            case kAddButton:
                addGaugeToPanel();
                return;
            default:
                break;
        }
    } else if (notification == Notification::SelectionChanged) {
        if (id == kManufacturerList) {
            // Selecting an item from code sends no CBN_SELCHANGE in Win32, so the variations must
            // be refilled here once fillModels has selected its first model.
            fillModels();
            fillVariations();
            return;
        }
        if (id == kModelList) {
            fillVariations();
            return;
        }
    }
    CDialogBase::onCommand(id, notification);
}

void CTaviskMobilePanelUpdaterDlg::onDestroy() {
    // After this no scan can post to the window.
    scanner_.stop();
    // A completion already queued carries the old number and does nothing if it still runs.
    ++scanGeneration_;
}

// The library's kind is set first because startLibraryScan passes library_.kind() to the scanner.
// Kind 0 has no folder to look up, so nothing is scanned. A failed write of the settings does not
// hold up the scan.
std::string CTaviskMobilePanelUpdaterDlg::setSimulatorKind(int32_t kind) {
    library_.setKind(kind);
    storeLastUsedKind(kind);
    std::string folder = kind == 0 ? std::string() : simulatorFolder(kind);
    startLibraryScan(folder);
    return folder;
}

void CTaviskMobilePanelUpdaterDlg::changeSimulatorFolder() {
    const SimulatorKindInfo& info = simulatorKindInfo(library_.kind());
    char title[128];
    std::snprintf(title, sizeof title, "Select %s installation folder", info.dialogName);
    std::string folder;
    if (!controls().browseForFolder(title, folder) || folder.empty()) {
        return;
    }
    // The folder must hold the current kind's program before it is shown or stored; a rejected or
    // cancelled choice leaves the field, the settings and the lists as they were.
    std::string executable = simulatorExecutablePath(library_.kind(), folder);
    if (executable.empty() || !platform::fileExists(executable)) {
        char message[512];
        std::snprintf(message, sizeof message,
                      "The '%s' file could not be found in this folder.\nIt may be the wrong "
                      "folder.",
                      info.executable != nullptr ? info.executable : "");
        controls().messageBox(message, "Folder Error", MessageIcon::Error);
        return;
    }
    controls().setText(kLocationField, folder);
    storeSimulatorFolder(library_.kind(), folder);
    // The kind stays the same; setting it again reads the stored folder back and starts the scan.
    setSimulatorKind(library_.kind());
}

void CTaviskMobilePanelUpdaterDlg::startLibraryScan(const std::string& folder) {
    // Kept even when empty: addGaugeToPanel then leaves out the check for the gauge file.
    folder_ = folder;
    if (folder.empty()) {
        return;
    }
    // Empty, disabled lists send no selection changes, so the fill methods do not walk library_ on
    // that account before the scan reports.
    for (int id : {kManufacturerList, kModelList, kVariationList}) {
        controls().resetContent(id);
        controls().enable(id, false);
    }
    controls().setText(kStatusField, "Reading aircraft library...");
    // Example: scan 1 is still running when the folder changes and scan 2 starts. When the
    // completion of scan 1 arrives it compares 1 with 2 and leaves the lists alone.
    const uint64_t generation = ++scanGeneration_;
    Controls* target = &controls();
    // The scan thread only posts; the lists are filled on the dialog's thread.
    scanner_.start(library_, library_.kind(), folder, [this, target, generation]() {
        target->post([this, generation]() {
            if (generation == scanGeneration_) {
                scanFinished();
            }
        });
    });
}

// Each selection must be made before the next list is filled, because the fill methods read the
// selected text back from the controls. A library without aircraft leaves all three lists empty.
void CTaviskMobilePanelUpdaterDlg::scanFinished() {
    fillManufacturers();
    controls().setCurSel(kManufacturerList, 0);
    controls().setText(kStatusField, "");
    controls().enable(kManufacturerList, true);
    fillModels();
    fillVariations();
}

// Does not empty the list itself but relies on startLibraryScan having done so. Spellings that
// differ only in case share one row, shown as first met.
void CTaviskMobilePanelUpdaterDlg::fillManufacturers() {
    library_.forEach([&](const AircraftEntry& e) {
        if (controls().findStringExact(kManufacturerList, e.manufacturer) < 0) {
            controls().addString(kManufacturerList, e.manufacturer);
        }
    });
}

void CTaviskMobilePanelUpdaterDlg::fillModels() {
    const std::string manufacturer = controls().text(kManufacturerList);
    controls().enable(kModelList, true);
    controls().resetContent(kModelList);
    library_.forEach([&](const AircraftEntry& e) {
        // Compared ignoring case because the manufacturer list keeps one spelling: with "Boeing"
        // selected, models filed under "BOEING" appear too.
        if (platform::equalsIgnoreCase(e.manufacturer, manufacturer) &&
            controls().findStringExact(kModelList, e.model) < 0) {
            controls().addString(kModelList, e.model);
        }
    });
    controls().setCurSel(kModelList, 0);
}

void CTaviskMobilePanelUpdaterDlg::fillVariations() {
    const std::string model = controls().text(kModelList);
    const std::string manufacturer = controls().text(kManufacturerList);
    controls().enable(kVariationList, true);
    controls().resetContent(kVariationList);
    library_.forEach([&](const AircraftEntry& e) {
        // The model alone is not enough, as two manufacturers may use the same model name.
        if (platform::equalsIgnoreCase(e.model, model) &&
            platform::equalsIgnoreCase(e.manufacturer, manufacturer) &&
            controls().findStringExact(kVariationList, e.variation) < 0) {
            controls().addString(kVariationList, e.variation);
        }
    });
    controls().setCurSel(kVariationList, 0);
}

void CTaviskMobilePanelUpdaterDlg::addGaugeToPanel() {
    AddGaugeResult result =
        addGauge(library_, controls().text(kManufacturerList), controls().text(kModelList),
                 controls().text(kVariationList), controls().curSel(kLookList));
    // No aircraft matched the selections, so there is no report to show, just the request to
    // select one.
    if (!result.aircraftFound) {
        controls().messageBox(result.message, "", MessageIcon::None);
        return;
    }
    if (result.succeeded && !folder_.empty()) {
        // The panel names the gauge now; say so when the simulator has no file to load.
        result.message += missingGaugeLine(folder_);
    }
    controls().messageBox(result.message, "Report",
                          result.succeeded ? MessageIcon::Information : MessageIcon::Error);
}

}  // namespace updater
