// The updater dialog on Win32: dialog 102 from the resource script.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "updater/dialog_base.h"

namespace updater {

// Puts a modal dialog and its controls behind two interfaces on one object: as DialogHost it runs
// a CDialogBase, and as Controls it reaches the widgets by integer id.
class Win32Host : public DialogHost, public Controls {
  public:
    explicit Win32Host(HINSTANCE instance) : instance_(instance) {}
    ~Win32Host() override;

    bool initialise() override;
    int runModal(CDialogBase& dialog) override;

    void setText(int id, const std::string& text) override;
    std::string text(int id) const override;
    void enable(int id, bool enabled) override;
    bool isEnabled(int id) const override;
    void resetContent(int id) override;
    int addString(int id, const std::string& item) override;
    int findStringExact(int id, const std::string& item) const override;
    int itemCount(int id) const override;
    void setCurSel(int id, int index) override;
    int curSel(int id) const override;
    void setIcon(int resourceId) override;
    bool browseForFolder(const std::string& title, std::string& folder) override;
    void messageBox(const std::string& text, const std::string& caption, MessageIcon icon) override;
    void post(std::function<void()> task) override;
    void endDialog(int result) override;

  private:
    // Static because Windows calls a dialog procedure without a this pointer; handle needs an
    // instance.
    static INT_PTR CALLBACK dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);
    void runPosted();

    HINSTANCE instance_;
    HWND hwnd_ = nullptr;
    // Not owned: runModal takes the dialog by reference, so its lifetime stays with the caller.
    CDialogBase* dialog_ = nullptr;
    bool comInitialised_ = false;

    // std::mutex is not recursive, so a thread holding it must not lock it again, which matters
    // when a queued task itself calls post.
    std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

}  // namespace updater
