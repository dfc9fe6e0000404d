// A thin application and modal dialog framework: what the updater needs of one, nothing more.
#pragma once

#include "updater/controls.h"

namespace updater {

class CDialogBase;

// A toolkit that can show a dialog template modally.
class DialogHost {
  public:
    virtual ~DialogHost() = default;
    // Called once before the first dialog (the toolkit's own start-up work).
    virtual bool initialise() { return true; }
    // Creates the window, attaches the controls, calls onInitDialog, dispatches commands until
    // endDialog, calls onDestroy, and returns endDialog's result (-1 when it cannot show it).
    virtual int runModal(CDialogBase& dialog) = 0;
};

class CDialogBase {
  public:
    explicit CDialogBase(int templateId) : templateId_(templateId) {}
    virtual ~CDialogBase() = default;
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;

    int templateId() const { return templateId_; }
    int doModal(DialogHost& host) { return host.runModal(*this); }

    // Called by hosts.
    void attach(Controls* controls) { controls_ = controls; }
    void detach() { controls_ = nullptr; }
    virtual bool onInitDialog() { return true; }
    virtual void onCommand(int id, Notification notification);
    // The window is going away: nothing may post to it afterwards.
    virtual void onDestroy() {}

  protected:
    Controls& controls() const { return *controls_; }
    void endDialog(int result) { controls_->endDialog(result); }

  private:
    int templateId_;
    Controls* controls_ = nullptr;
};

class CAppBase {
  public:
    virtual ~CAppBase() = default;
    // Returns the program's exit status.
    int run() { return initInstance() ? 0 : exitStatus_; }

  protected:
    // False ends the program at once (a dialog application ends when its dialog closes).
    virtual bool initInstance() = 0;
    void setExitStatus(int status) { exitStatus_ = status; }

  private:
    int exitStatus_ = 0;
};

}  // namespace updater
