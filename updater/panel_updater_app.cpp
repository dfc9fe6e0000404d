#include "updater/panel_updater_app.h"

#include "updater/panel_updater_dlg.h"

namespace updater {

bool CTaviskMobilePanelUpdaterApp::initInstance() {
    if (!host_.initialise()) {
        setExitStatus(1);
        return false;
    }
    CTaviskMobilePanelUpdaterDlg dialog(simulatorFolder_);
    if (dialog.doModal(host_) < 0 || dialog.startRefused()) {
        setExitStatus(1);
    }
    // The dialog has closed: end the program rather than start a message loop.
    return false;
}

}  // namespace updater
