// The updater application: runs the dialog modally on the toolkit it is given.
#pragma once

#include <optional>
#include <string>

#include "updater/dialog_base.h"

namespace updater {

class CTaviskMobilePanelUpdaterApp : public CAppBase {
  public:
    // simulatorFolder: open the dialog on the simulator in it (--sim-folder DIR).
    explicit CTaviskMobilePanelUpdaterApp(DialogHost& host,
                                          std::optional<std::string> simulatorFolder = {})
        : host_(host), simulatorFolder_(std::move(simulatorFolder)) {}

  protected:
    bool initInstance() override;

  private:
    DialogHost& host_;
    std::optional<std::string> simulatorFolder_;
};

}  // namespace updater
