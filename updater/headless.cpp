/*
 * Runs a dialog against controls held in memory, so that code can drive it without a display. open
 * attaches the host and lets the dialog initialise, click and select send the notifications a user
 * would cause, and close destroys and detaches the dialog. A control is created when it is first
 * written to, and reading an unknown id gives default values. Any thread may post a task, but
 * tasks run only inside pump or pumpUntil. The mutex guards just that queue, so all other state
 * belongs to the driving thread.
 */
#include "updater/headless.h"

namespace updater {

HeadlessHost::~HeadlessHost() {
    // A dialog left open is still called here, so it must outlive the host or be closed first.
    close();
}

int HeadlessHost::runModal(CDialogBase& dialog) {
    open(dialog);
    // A dialog that ended in its initialisation was never shown: nothing to drive.
    if (script_ && !result_) {
        script_(*this);
    }
    if (isOpen() && !result_) {
        // Ends a dialog that the script left open. A disabled close button makes this do nothing,
        // and the result is then -1.
        click(kCloseButton);
    }
    close();
    return result_.value_or(-1);
}

void HeadlessHost::open(CDialogBase& dialog) {
    controls_.clear();
    // Reset before onInitDialog, so that an endDialog made during initialisation is kept. Recorded
    // messages, browser titles and queued folder answers carry over from an earlier dialog.
    result_.reset();
    dialog_ = &dialog;
    dialog.attach(this);
    dialog.onInitDialog();
}

void HeadlessHost::close() {
    if (dialog_ == nullptr) {
        return;
    }
    // The dialog is still attached here and can reach its controls; tasks queued up to this point
    // are then dropped without running.
    dialog_->onDestroy();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.clear();
    }
    dialog_->detach();
    dialog_ = nullptr;
}

void HeadlessHost::click(int id) {
    if (dialog_ != nullptr && isEnabled(id)) {
        dialog_->onCommand(id, Notification::Clicked);
    }
}

bool HeadlessHost::select(int id, const std::string& item) {
    Control& c = control(id);
    int index = c.items.findExact(item);
    if (index < 0 || !c.enabled || dialog_ == nullptr) {
        return false;
    }
    // Stored before the notification, so a handler that asks for the selection sees the new one.
    c.selection = index;
    dialog_->onCommand(id, Notification::SelectionChanged);
    return true;
}

void HeadlessHost::pump() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap lets tasks run without the lock, so a task may post another; that one waits for
        // the next pump.
        ready.swap(tasks_);
    }
    for (auto& task : ready) {
        task();
    }
}

// The predicate is tested after each pump and before the deadline, so a timeout of 0 still runs
// the queued tasks and checks once.
bool HeadlessHost::pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pump();
        if (pred()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Woken by a posted task, or after a short while to look at other state again.
        std::unique_lock<std::mutex> lock(mutex_);
        posted_.wait_for(lock, std::chrono::milliseconds(20), [this] { return !tasks_.empty(); });
    }
}

std::vector<std::string> HeadlessHost::items(int id) const {
    const Control* c = find(id);
    return c != nullptr ? c->items.items() : std::vector<std::string>{};
}

const HeadlessHost::Control* HeadlessHost::find(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
}

void HeadlessHost::setText(int id, const std::string& text) {
    control(id).text = text;
}

std::string HeadlessHost::text(int id) const {
    const Control* c = find(id);
    if (c == nullptr) {
        return {};
    }
    // A list control reads as its selected item, or as empty with no selection; the stored text
    // counts only when there are no items and no selection.
    if (c->items.size() > 0 || c->selection >= 0) {
        return c->selection >= 0 && c->selection < c->items.size() ? c->items.at(c->selection)
                                                                   : std::string();
    }
    return c->text;
}

void HeadlessHost::enable(int id, bool enabled) {
    control(id).enabled = enabled;
}

bool HeadlessHost::isEnabled(int id) const {
    const Control* c = find(id);
    // An id never written to counts as enabled, so click still reaches the dialog for it.
    return c == nullptr || c->enabled;
}

void HeadlessHost::resetContent(int id) {
    Control& c = control(id);
    c.items.clear();
    c.selection = -1;
}

int HeadlessHost::addString(int id, const std::string& item) {
    Control& c = control(id);
    int index = c.items.add(item);
    // Like a list box, an insertion before the selection moves the selection with its item.
    if (c.selection >= index) {
        ++c.selection;
    }
    return index;
}

int HeadlessHost::findStringExact(int id, const std::string& item) const {
    const Control* c = find(id);
    return c == nullptr ? -1 : c->items.findExact(item);
}

int HeadlessHost::itemCount(int id) const {
    const Control* c = find(id);
    return c == nullptr ? 0 : c->items.size();
}

void HeadlessHost::setCurSel(int id, int index) {
    Control& c = control(id);
    // An index out of range clears the selection. No notification is sent, unlike in select.
    c.selection = (index >= 0 && index < c.items.size()) ? index : -1;
}

int HeadlessHost::curSel(int id) const {
    const Control* c = find(id);
    return c == nullptr ? -1 : c->selection;
}

bool HeadlessHost::browseForFolder(const std::string& title, std::string& folder) {
    browserTitles_.push_back(title);
    // With no answer queued the browser acts as cancelled, and folder keeps its value.
    if (folderAnswers_.empty()) {
        return false;
    }
    std::optional<std::string> answer = folderAnswers_.front();
    folderAnswers_.pop_front();
    if (!answer) {
        return false;
    }
    folder = *answer;
    return true;
}

void HeadlessHost::messageBox(const std::string& text, const std::string& caption,
                              MessageIcon icon) {
    messages_.push_back(Message{text, caption, icon});
}

void HeadlessHost::post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    posted_.notify_all();
}

void HeadlessHost::endDialog(int result) {
    // Only records the result; the dialog stays attached until close, and a later call replaces
    // the value.
    result_ = result;
}

}  // namespace updater
