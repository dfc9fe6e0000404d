/*
 * Shows the updater's dialog with GTK and carries out the control calls the dialog makes. runModal
 * builds the window from the template table, attaches the dialog, runs a main loop until endDialog
 * and then takes everything down again. GTK signals reach the dialog through static thunks, which
 * find the control's number on the widget itself. Each drop-down list exists twice, as a combo box
 * and as an entry of lists_, and both must change together. Work from other threads enters through
 * post(), whose queue is guarded by mutex_ and emptied by an idle callback on the dialog's thread.
 */
#include "updater/gtk/gtk_host.h"

#include <string>

#include "updater/dialog_template.h"

namespace updater {

namespace {

constexpr const char* kCss =
    "window.tavisk-updater * { font-size: 8pt; }\n"
    "window.tavisk-updater button, window.tavisk-updater entry,\n"
    "window.tavisk-updater combobox button {\n"
    "  min-height: 0; padding-top: 0; padding-bottom: 0; }\n";

// A label taller than this many dialog units holds several lines.
constexpr int kSingleLineHeight = 10;

// Lets Pango lay the text out at the given width and joins the resulting lines with newlines. The
// label must already have its final font, since the layout takes its font from the widget.
std::string wrapped(GtkWidget* label, const char* text, int pixels) {
    PangoLayout* layout = gtk_widget_create_pango_layout(label, text);
    // Pango measures widths in its own units, PANGO_SCALE to the pixel.
    pango_layout_set_width(layout, pixels * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    std::string result;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l != nullptr; l = l->next) {
        const PangoLayoutLine* line = static_cast<const PangoLayoutLine*>(l->data);
        // start_index and length count bytes, not characters, so the slice is right for UTF-8 text
        // too.
        std::string part(text + line->start_index, static_cast<size_t>(line->length));
        // The space at which a line was broken stays with that line; it is dropped so that it adds
        // no width.
        while (!part.empty() && part.back() == ' ') {
            part.pop_back();
        }
        if (!result.empty()) {
            result += '\n';
        }
        result += part;
    }
    g_object_unref(layout);
    return result;
}

int idOf(gpointer widget) {
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "tavisk-id"));
}

// The caller owns the returned reference. The sub-pixbufs share the icon's pixels, so filling one
// paints on the icon, and releasing it drops only the view.
GdkPixbuf* applicationIcon() {
    // A small drawn icon: a dark screen with a green line, like a CDU.
    GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 32, 32);
    gdk_pixbuf_fill(icon, 0x303840ff);
    GdkPixbuf* screen = gdk_pixbuf_new_subpixbuf(icon, 4, 4, 24, 18);
    gdk_pixbuf_fill(screen, 0x000000ff);
    g_object_unref(screen);
    GdkPixbuf* line = gdk_pixbuf_new_subpixbuf(icon, 7, 8, 18, 3);
    gdk_pixbuf_fill(line, 0x20e040ff);
    g_object_unref(line);
    return icon;
}

}  // namespace

// A pending idle callback holds a plain pointer to this host, so it must be removed before the
// host goes.
GtkHost::~GtkHost() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (idleSource_ != 0) {
        g_source_remove(idleSource_);
        idleSource_ = 0;
    }
    tasks_.clear();
}

bool GtkHost::initialise() {
    // Only success is remembered: a failed start, as without a display, is tried again on the next
    // call.
    if (!initialised_) {
        initialised_ = gtk_init_check(argc_, argv_) != FALSE;
    }
    return initialised_;
}

GtkWidget* GtkHost::widget(int id) const {
    auto it = widgets_.find(id);
    return it == widgets_.end() ? nullptr : it->second;
}

// Creates the window and its widgets without showing them. It runs while dialog_ is still null, so
// signals raised during construction reach no dialog.
void GtkHost::buildWindow() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), kDialogCaption);
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    gtk_style_context_add_class(gtk_widget_get_style_context(window_), "tavisk-updater");
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kCss, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window_),
                                              GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);

    GtkWidget* fixed = gtk_fixed_new();
    // Template sizes are dialog units: 291 by 273 becomes 437 by 444 pixels.
    gtk_widget_set_size_request(fixed, dluToPixelsX(kDialogWidth), dluToPixelsY(kDialogHeight));
    gtk_container_add(GTK_CONTAINER(window_), fixed);

    for (const ControlTemplate& t : kDialogControls) {
        GtkWidget* w = nullptr;
        int height = t.height;
        switch (t.kind) {
            case ControlKind::GroupBox:
                w = gtk_frame_new(t.text);
                break;
            case ControlKind::Label:
                w = gtk_label_new(t.text);
                gtk_label_set_xalign(GTK_LABEL(w), 0.0f);
                gtk_label_set_yalign(GTK_LABEL(w), 0.0f);
                break;
            case ControlKind::Edit:
                w = gtk_entry_new();
                // Edit fields only display text: they take neither typing nor focus, and change
                // through setText().
                gtk_editable_set_editable(GTK_EDITABLE(w), FALSE);
                gtk_widget_set_can_focus(w, FALSE);
                // An entry otherwise asks for a width of many characters, which could exceed the
                // width set from the template.
                gtk_entry_set_width_chars(GTK_ENTRY(w), 1);
                if (t.centred) {
                    gtk_entry_set_alignment(GTK_ENTRY(w), 0.5f);
                }
                break;
            case ControlKind::Button:
                w = gtk_button_new_with_label(t.text);
                g_signal_connect(w, "clicked", G_CALLBACK(clickedThunk), this);
                break;
            case ControlKind::DropDownList:
                w = gtk_combo_box_text_new();
                // The template's height includes the open list, which GTK shows in a popup of its
                // own; the closed height of 14 units gives 23 pixels.
                height = kDropDownClosedHeight;
                g_signal_connect(w, "changed", G_CALLBACK(changedThunk), this);
                // Indexing creates the empty entry; the list calls do nothing for a number that
                // has none.
                lists_[t.id];
                break;
        }
        gtk_widget_set_size_request(w, dluToPixelsX(t.width), dluToPixelsY(height));
        gtk_fixed_put(GTK_FIXED(fixed), w, dluToPixelsX(t.x), dluToPixelsY(t.y));
        // Of the template's labels only the explanation, 34 units high, passes this test; it is
        // broken at 260 units, which is 390 pixels.
        if (t.kind == ControlKind::Label && t.height > kSingleLineHeight) {
            // A fixed layout gives a wrapping label its natural width: break the lines here, at
            // the control's width in the font the label now has.
            gtk_label_set_text(GTK_LABEL(w), wrapped(w, t.text, dluToPixelsX(t.width)).c_str());
        }
        // Static controls carry -1 and stay out of widgets_, so they cannot be addressed by
        // number.
        if (t.id >= 0) {
            g_object_set_data(G_OBJECT(w), "tavisk-id", GINT_TO_POINTER(t.id));
            widgets_[t.id] = w;
        }
    }
    g_signal_connect(window_, "delete-event", G_CALLBACK(deleteThunk), this);
    g_signal_connect(window_, "map", G_CALLBACK(mapThunk), this);
}

// The order matters: the widgets must exist before attach() and onInitDialog(), which may fill
// them, and they must last until onDestroy() has returned.
int GtkHost::runModal(CDialogBase& dialog) {
    if (!initialise()) {
        return -1;
    }
    // State left by an earlier dialog is reset, so one host can show several in turn.
    result_ = -1;
    ended_ = false;
    widgets_.clear();
    lists_.clear();
    buildWindow();
    dialog_ = &dialog;
    dialog.attach(this);
    dialog.onInitDialog();
    // A dialog may refuse to start (a folder without a simulator): it is then never shown.
    if (!ended_) {
        gtk_widget_show_all(window_);
        loop_ = g_main_loop_new(nullptr, FALSE);
        g_main_loop_run(loop_);
        g_main_loop_unref(loop_);
        loop_ = nullptr;
    }

    // The dialog is told first, so that it can stop what still posts; then the tasks left in the
    // queue are dropped, because they may refer to a dialog that is about to go.
    dialog.onDestroy();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.clear();
        if (idleSource_ != 0) {
            g_source_remove(idleSource_);
            idleSource_ = 0;
        }
    }
    dialog.detach();
    dialog_ = nullptr;
    gtk_widget_destroy(window_);
    window_ = nullptr;
    widgets_.clear();
    lists_.clear();
    // The main loop has ended, so the events left by the destruction are handled here; otherwise
    // the closed window could linger on the screen.
    while (gtk_events_pending()) {
        gtk_main_iteration_do(FALSE);
    }
    return result_;
}

// May be called from onInitDialog(), before there is a loop: ended_ then keeps runModal from
// showing the window. Otherwise the loop is asked to stop and the current callback still runs to
// its end.
void GtkHost::endDialog(int result) {
    result_ = result;
    ended_ = true;
    if (loop_ != nullptr) {
        g_main_loop_quit(loop_);
    }
}

void GtkHost::clickedThunk(GtkButton* button, gpointer self) {
    auto* host = static_cast<GtkHost*>(self);
    if (host->dialog_ != nullptr) {
        host->dialog_->onCommand(idOf(button), Notification::Clicked);
    }
}

void GtkHost::changedThunk(GtkComboBox* combo, gpointer self) {
    auto* host = static_cast<GtkHost*>(self);
    // GTK emits "changed" for changes made by code as well; updating_ is set around those, so only
    // the user's choices are reported.
    if (!host->updating_ && host->dialog_ != nullptr) {
        host->dialog_->onCommand(idOf(combo), Notification::SelectionChanged);
    }
}

gboolean GtkHost::deleteThunk(GtkWidget*, GdkEvent*, gpointer self) {
    // Closing the window is the Close button, as a dialog's cancel.
    auto* host = static_cast<GtkHost*>(self);
    if (host->dialog_ != nullptr) {
        host->dialog_->onCommand(kCloseButton, Notification::Clicked);
    }
    // TRUE stops GTK from destroying the window itself; runModal does that once the loop has
    // ended.
    return TRUE;
}

void GtkHost::mapThunk(GtkWidget*, gpointer self) {
    auto* host = static_cast<GtkHost*>(self);
    if (host->onShown_) {
        // The hook is posted rather than called, so it runs from the main loop after the map
        // signal has been dealt with. It is moved out before the call, so it runs once; if the
        // window was mapped twice before the task ran, the second task finds it empty.
        host->post([host]() {
            auto hook = std::move(host->onShown_);
            host->onShown_ = nullptr;
            if (hook) {
                hook(*host);
            }
        });
    }
}

void GtkHost::setText(int id, const std::string& text) {
    if (GtkWidget* w = widget(id); w != nullptr && GTK_IS_ENTRY(w)) {
        gtk_entry_set_text(GTK_ENTRY(w), text.c_str());
    }
}

std::string GtkHost::text(int id) const {
    GtkWidget* w = widget(id);
    if (w == nullptr) {
        return {};
    }
    if (GTK_IS_ENTRY(w)) {
        return gtk_entry_get_text(GTK_ENTRY(w));
    }
    if (GTK_IS_COMBO_BOX_TEXT(w)) {
        auto it = lists_.find(id);
        // The active index is -1 without a selection. It addresses the same item in lists_ because
        // addString inserts at one index in both.
        int index = gtk_combo_box_get_active(GTK_COMBO_BOX(w));
        if (it != lists_.end() && index >= 0 && index < it->second.size()) {
            return it->second.at(index);
        }
    }
    return {};
}

void GtkHost::enable(int id, bool enabled) {
    if (GtkWidget* w = widget(id)) {
        gtk_widget_set_sensitive(w, enabled ? TRUE : FALSE);
    }
}

bool GtkHost::isEnabled(int id) const {
    GtkWidget* w = widget(id);
    // This is the widget's own flag, as set by enable(); a disabled parent does not change it.
    return w != nullptr && gtk_widget_get_sensitive(w);
}

void GtkHost::resetContent(int id) {
    GtkWidget* w = widget(id);
    auto it = lists_.find(id);
    if (w == nullptr || it == lists_.end()) {
        return;
    }
    // Removing the items can clear the selection and emit "changed", which must not reach the
    // dialog as a user's choice.
    updating_ = true;
    gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(w));
    updating_ = false;
    it->second.clear();
}

int GtkHost::addString(int id, const std::string& item) {
    GtkWidget* w = widget(id);
    auto it = lists_.find(id);
    if (w == nullptr || it == lists_.end()) {
        return -1;
    }
    // The list decides the position and the combo box follows it, which keeps the indexes of the
    // two equal.
    int index = it->second.add(item);
    updating_ = true;
    gtk_combo_box_text_insert_text(GTK_COMBO_BOX_TEXT(w), index, item.c_str());
    updating_ = false;
    return index;
}

int GtkHost::findStringExact(int id, const std::string& item) const {
    auto it = lists_.find(id);
    return it == lists_.end() ? -1 : it->second.findExact(item);
}

int GtkHost::itemCount(int id) const {
    auto it = lists_.find(id);
    return it == lists_.end() ? 0 : it->second.size();
}

void GtkHost::setCurSel(int id, int index) {
    GtkWidget* w = widget(id);
    if (w == nullptr || !GTK_IS_COMBO_BOX(w)) {
        return;
    }
    updating_ = true;
    // An index past the end clears the selection: with 3 items, 2 selects the last and 3 becomes
    // -1.
    gtk_combo_box_set_active(GTK_COMBO_BOX(w), index < itemCount(id) ? index : -1);
    updating_ = false;
}

int GtkHost::curSel(int id) const {
    GtkWidget* w = widget(id);
    return (w != nullptr && GTK_IS_COMBO_BOX(w)) ? gtk_combo_box_get_active(GTK_COMBO_BOX(w)) : -1;
}

void GtkHost::setIcon(int resourceId) {
    if (window_ == nullptr || resourceId != kApplicationIcon) {
        return;
    }
    GdkPixbuf* icon = applicationIcon();
    gtk_window_set_icon(GTK_WINDOW(window_), icon);
    // The window holds its own reference to the icon, so this one is released.
    g_object_unref(icon);
}

bool GtkHost::browseForFolder(const std::string& title, std::string& folder) {
    // No owner window and no root, as the shell's browser is opened.
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
        GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(chooser), FALSE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
    bool chosen = false;
    // gtk_dialog_run runs a main loop of its own, so posted tasks can run before the user has
    // chosen.
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
        // A choice without a local path gives null and counts as no choice; folder is then left as
        // it was.
        if (path != nullptr) {
            folder = path;
            chosen = true;
            g_free(path);
        }
    }
    gtk_widget_destroy(chooser);
    return chosen;
}

void GtkHost::messageBox(const std::string& text, const std::string& caption, MessageIcon icon) {
    GtkMessageType type = GTK_MESSAGE_OTHER;
    if (icon == MessageIcon::Information) {
        type = GTK_MESSAGE_INFO;
    } else if (icon == MessageIcon::Error) {
        type = GTK_MESSAGE_ERROR;
    }
    GtkWidget* box =
        gtk_message_dialog_new(window_ != nullptr ? GTK_WINDOW(window_) : nullptr, GTK_DIALOG_MODAL,
                               type, GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

void GtkHost::post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    // One idle source serves the whole queue: tasks posted before it runs join the same batch.
    // g_idle_add may be called from any thread and attaches to the default context, the one
    // runModal's loop runs.
    if (idleSource_ == 0) {
        idleSource_ = g_idle_add(idleThunk, this);
    }
}

gboolean GtkHost::idleThunk(gpointer self) {
    static_cast<GtkHost*>(self)->runPosted();
    return G_SOURCE_REMOVE;
}

void GtkHost::runPosted() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The batch is taken out under the lock and run without it, so a task may call post()
        // without deadlocking. Clearing idleSource_ first makes such a post schedule a new
        // callback, as this one is removed when it returns.
        ready.swap(tasks_);
        idleSource_ = 0;
    }
    for (auto& task : ready) {
        task();
    }
}

}  // namespace updater
