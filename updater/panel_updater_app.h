// The updater application: runs the dialog modally on the toolkit it is given.
#pragma once

#include "updater/dialog_base.h"

namespace updater {

class CTaviskMobilePanelUpdaterApp : public CAppBase {
  public:
    explicit CTaviskMobilePanelUpdaterApp(DialogHost& host) : host_(host) {}

  protected:
    bool initInstance() override;

  private:
    DialogHost& host_;
};

}  // namespace updater
