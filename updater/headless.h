// A dialog host without a window: records what the dialog shows and lets a caller select items,
// press buttons and answer the folder browser. Used by tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "updater/dialog_base.h"
#include "updater/sorted_items.h"

namespace updater {

class HeadlessHost : public DialogHost, public Controls {
  public:
    struct Message {
        std::string text;
        std::string caption;
        MessageIcon icon;
    };

    ~HeadlessHost() override;

    // runModal opens the dialog, then runs the script (if any) and closes the dialog.
    void setScript(std::function<void(HeadlessHost&)> script) { script_ = std::move(script); }
    int runModal(CDialogBase& dialog) override;

    // Step by step: open, drive, close.
    void open(CDialogBase& dialog);
    void close();
    bool isOpen() const { return dialog_ != nullptr; }
    std::optional<int> result() const { return result_; }

    void click(int id);
    // Selects an item as the user would (with the selection-change notification). False when the
    // list has no such item.
    bool select(int id, const std::string& item);
    // Runs the posted tasks until pred holds or the timeout passes. True when pred held.
    bool pumpUntil(const std::function<bool()>& pred,
                   std::chrono::milliseconds timeout = std::chrono::seconds(30));
    void pump();

    // What the folder browser answers next: a folder, or nothing (cancel).
    void answerFolder(std::optional<std::string> folder) { folderAnswers_.push_back(folder); }
    const std::vector<std::string>& browserTitles() const { return browserTitles_; }
    const std::vector<Message>& messages() const { return messages_; }
    std::vector<std::string> items(int id) const;
    int iconId() const { return iconId_; }

    // Controls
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
    void setIcon(int resourceId) override { iconId_ = resourceId; }
    bool browseForFolder(const std::string& title, std::string& folder) override;
    void messageBox(const std::string& text, const std::string& caption, MessageIcon icon) override;
    void post(std::function<void()> task) override;
    void endDialog(int result) override;

  private:
    struct Control {
        std::string text;
        bool enabled = true;
        SortedItems items;
        int selection = -1;
    };
    Control& control(int id) { return controls_[id]; }
    const Control* find(int id) const;

    CDialogBase* dialog_ = nullptr;
    std::function<void(HeadlessHost&)> script_;
    std::optional<int> result_;
    std::map<int, Control> controls_;
    std::deque<std::optional<std::string>> folderAnswers_;
    std::vector<std::string> browserTitles_;
    std::vector<Message> messages_;
    int iconId_ = 0;

    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace updater
