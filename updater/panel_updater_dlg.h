// The updater's dialog: simulator folder, aircraft library lists, look list, add button.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "updater/dialog_base.h"
#include "updater/library.h"

namespace updater {

class CTaviskMobilePanelUpdaterDlg : public CDialogBase {
  public:
    static constexpr int IDD = kDialogTemplate;

    // With a simulator folder the dialog opens on the simulator in it (its kind from the
    // program found there) rather than on kind 3.
    explicit CTaviskMobilePanelUpdaterDlg(std::optional<std::string> simulatorFolder = {});
    ~CTaviskMobilePanelUpdaterDlg() override;

    bool onInitDialog() override;
    void onCommand(int id, Notification notification) override;
    void onDestroy() override;

    // Sets the kind, writes "LastUsedVer", looks the folder up and scans it; returns the folder.
    std::string setSimulatorKind(int32_t kind);
    void changeSimulatorFolder();
    void startLibraryScan(const std::string& folder);
    void fillManufacturers();
    void fillModels();
    void fillVariations();
    void addGaugeToPanel();

    const AircraftLibrary& library() const { return library_; }
    bool scanRunning() const { return scanner_.running(); }
    // The folder it was given holds no simulator: it said so and closed.
    bool startRefused() const { return startRefused_; }

  private:
    void scanFinished();
    std::string openOnStartFolder();

    std::optional<std::string> startFolder_;
    std::string folder_;  // the simulator folder scanned last
    bool startRefused_ = false;

    AircraftLibrary library_;
    LibraryScanner scanner_;
    uint64_t scanGeneration_ = 0;  // dialog thread only
};

}  // namespace updater
