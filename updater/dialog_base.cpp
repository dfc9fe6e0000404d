/*
 * Default command handling: clicking Close ends the dialog with kCloseButton as result.
 */
#include "updater/dialog_base.h"

namespace updater {

void CDialogBase::onCommand(int id, Notification notification) {
    if (id == kCloseButton && notification == Notification::Clicked) {
        endDialog(kCloseButton);
    }
}

}  // namespace updater
