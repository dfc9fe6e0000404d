// The updater dialog on GTK 3.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "updater/dialog_base.h"
#include "updater/sorted_items.h"

namespace updater {

// Shows a CDialogBase in a GTK window and acts as the set of controls the dialog works on, each
// reached by an integer id. The owner builds it with the addresses of main's argc and argv, calls
// initialise, and goes on to runModal only if that returned true. Posted tasks sit in a list with
// its own mutex and an idle source, apart from the widget state.
class GtkHost : public DialogHost, public Controls {
  public:
    GtkHost(int* argc, char*** argv) : argc_(argc), argv_(argv) {}
    ~GtkHost() override;

    // False when no display can be opened.
    bool initialise() override;
    int runModal(CDialogBase& dialog) override;

    // Called once on the dialog's thread after the window has been mapped (tests drive it).
    void setOnShown(std::function<void(GtkHost&)> hook) { onShown_ = std::move(hook); }
    GtkWidget* window() const { return window_; }
    GtkWidget* widget(int id) const;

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
    void buildWindow();
    void runPosted();
    // GLib takes plain function pointers, so the callbacks are static and get the host back
    // through self. The returned gboolean tells GLib whether to keep the idle source.
    static gboolean idleThunk(gpointer self);
    static void clickedThunk(GtkButton* button, gpointer self);
    // GTK emits the changed signal for changes made by code as well as by the user, which is why
    // updating_ is needed.
    static void changedThunk(GtkComboBox* combo, gpointer self);
    // For a delete event, a false return lets GTK go on to destroy the window and a true return
    // keeps it.
    static gboolean deleteThunk(GtkWidget*, GdkEvent*, gpointer self);
    static void mapThunk(GtkWidget*, gpointer self);

    // Only the addresses are kept, so the caller's variables must outlive the host.
    int* argc_;
    char*** argv_;
    bool initialised_ = false;
    CDialogBase* dialog_ = nullptr;
    GtkWidget* window_ = nullptr;
    GMainLoop* loop_ = nullptr;
    int result_ = -1;
    bool ended_ = false;
    bool updating_ = false;  // programmatic list changes send no notification
    std::map<int, GtkWidget*> widgets_;
    std::map<int, SortedItems> lists_;
    std::function<void(GtkHost&)> onShown_;

    std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
    // GLib never hands out 0 as a source id, so 0 can stand for no source.
    guint idleSource_ = 0;
};

}  // namespace updater
