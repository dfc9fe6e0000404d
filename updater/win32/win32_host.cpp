/*
 * Runs the updater's dialog as a Win32 dialog box. Window messages reach dialogProc, which finds
 * the host and lets handle turn them into calls on the dialog; the dialog's own requests come back
 * through the control methods, which act on hwnd_. Other threads reach the dialog through post,
 * which queues a task under mutex_ and wakes the window to run it. The window handle and the
 * attached dialog are usable from WM_INITDIALOG until WM_DESTROY.
 */
#include "updater/win32/win32_host.h"

#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>

#include "platform/win32/wide.h"
#include "updater/win32/resource.h"

namespace updater {

// The resource script's macros and the dialog's constants are separate definitions of the same
// numbers; a change to one alone stops the build here.
static_assert(IDD_TAVISKMOBILEPANELUPDATER_DIALOG == kDialogTemplate);
static_assert(IDR_MAINFRAME == kApplicationIcon);
static_assert(IDC_LOCATION == kLocationField && IDC_CHANGE == kChangeButton);
static_assert(IDC_MANUFACTURER == kManufacturerList && IDC_MODEL == kModelList);
static_assert(IDC_VARIATION == kVariationList && IDC_STATUS == kStatusField);
// The close button has to be IDCANCEL, the id Windows also sends for Escape and the title bar's
// close box.
static_assert(IDC_LOOK == kLookList && IDC_ADD == kAddButton && IDCANCEL == kCloseButton);

namespace {
// From the WM_APP range, which Windows leaves to applications, so it does not clash with system or
// control messages.
constexpr UINT kRunPosted = WM_APP + 1;

// Folders and our own texts are UTF-8; the aircraft's names come from the simulator's files in
// its 8-bit code page and stay in the ANSI calls, as the combo boxes hold them.
bool wideText(const std::string& text, std::wstring& wide) {
    return platform::toWide(text, wide);
}
}  // namespace

// Balances a successful CoInitializeEx only. SUCCEEDED also accepts S_FALSE, for COM already
// initialised on the thread, and that needs its CoUninitialize too.
Win32Host::~Win32Host() {
    if (comInitialised_) {
        CoUninitialize();
    }
}

bool Win32Host::initialise() {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    // The new-style folder browser needs COM on this thread.
    comInitialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    // A COM failure does not refuse the start; comInitialised_ stays false and the destructor then
    // skips its call.
    return true;
}

// Blocks until the dialog ends, so the borrowed dialog pointer is needed just for this call.
// DialogBoxParamW gives -1 when it cannot create the dialog, which the application takes as a
// failure.
int Win32Host::runModal(CDialogBase& dialog) {
    dialog_ = &dialog;
    // A Unicode window: its location field shows a folder in any alphabet.
    INT_PTR result = DialogBoxParamW(instance_, MAKEINTRESOURCEW(dialog.templateId()), nullptr,
                                     dialogProc, reinterpret_cast<LPARAM>(this));
    dialog_ = nullptr;
    return static_cast<int>(result);
}

// The host travels in lParam of WM_INITDIALOG and is then kept in the window's DWLP_USER slot.
// Messages that arrive earlier, such as WM_SETFONT, find null there and are left to the default
// handling.
INT_PTR CALLBACK Win32Host::dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Host* host = nullptr;
    if (message == WM_INITDIALOG) {
        host = reinterpret_cast<Win32Host*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        host->hwnd_ = hwnd;
    } else {
        host = reinterpret_cast<Win32Host*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    return host != nullptr ? host->handle(message, wParam, lParam) : FALSE;
}

INT_PTR Win32Host::handle(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            // Attached first, because onInitDialog already fills and enables controls through this
            // host.
            dialog_->attach(this);
            dialog_->onInitDialog();
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const int code = HIWORD(wParam);
            // Only these ids are forwarded as clicks, so an IDOK sent by the Enter key does not
            // reach the dialog.
            if (code == BN_CLICKED && (id == IDC_CHANGE || id == IDC_ADD || id == IDCANCEL)) {
                dialog_->onCommand(id, Notification::Clicked);
                return TRUE;
            }
            if (code == CBN_SELCHANGE) {
                dialog_->onCommand(id, Notification::SelectionChanged);
                return TRUE;
            }
            return FALSE;
        }
        case kRunPosted:
            runPosted();
            return TRUE;
        case WM_DESTROY: {
            // Called before the lock is taken: onDestroy stops the scan, whose thread may be
            // inside post waiting for the same mutex.
            dialog_->onDestroy();
            std::lock_guard<std::mutex> lock(mutex_);
            // Tasks not yet run may capture the dialog, so they are dropped. Clearing hwnd_ under
            // the same lock keeps a later post from sending to the destroyed window.
            tasks_.clear();
            dialog_->detach();
            hwnd_ = nullptr;
            return FALSE;
        }
        default:
            return FALSE;
    }
}

void Win32Host::endDialog(int result) {
    if (hwnd_ != nullptr) {
        // EndDialog only marks the dialog for closing; it goes away after the dialog procedure
        // returns, so onInitDialog may call this too.
        EndDialog(hwnd_, result);
    }
}

void Win32Host::setText(int id, const std::string& text) {
    std::wstring wide;
    if (wideText(text, wide)) {
        SetDlgItemTextW(hwnd_, id, wide.c_str());
    } else {
        // Text that does not convert from UTF-8 is taken as code page text and shown through the
        // ANSI call.
        SetDlgItemTextA(hwnd_, id, text.c_str());
    }
}

// Read through the ANSI calls so that the result matches the aircraft names as the lists hold
// them.
std::string Win32Host::text(int id) const {
    HWND control = GetDlgItem(hwnd_, id);
    int length = GetWindowTextLengthA(control);
    if (length <= 0) {
        return {};
    }
    // One extra byte for the terminator: a 5-character text gets 6 bytes and is cut back to the 5
    // copied. The length reported beforehand may be larger than the real one, so the copied count
    // decides.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int copied = GetWindowTextA(control, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

void Win32Host::enable(int id, bool enabled) {
    EnableWindow(GetDlgItem(hwnd_, id), enabled ? TRUE : FALSE);
}

bool Win32Host::isEnabled(int id) const {
    return IsWindowEnabled(GetDlgItem(hwnd_, id)) != FALSE;
}

void Win32Host::resetContent(int id) {
    SendDlgItemMessageA(hwnd_, id, CB_RESETCONTENT, 0, 0);
}

int Win32Host::addString(int id, const std::string& item) {
    return static_cast<int>(
        SendDlgItemMessageA(hwnd_, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str())));
}

int Win32Host::findStringExact(int id, const std::string& item) const {
    // A start of -1 searches the whole list. The match covers the full string but ignores case,
    // which the fill methods rely on to avoid duplicate rows.
    LRESULT index = SendDlgItemMessageA(hwnd_, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(item.c_str()));
    return index == CB_ERR ? -1 : static_cast<int>(index);
}

int Win32Host::itemCount(int id) const {
    LRESULT count = SendDlgItemMessageA(hwnd_, id, CB_GETCOUNT, 0, 0);
    return count == CB_ERR ? 0 : static_cast<int>(count);
}

// An index the list does not have, such as 0 in an empty list, leaves nothing selected; curSel
// then gives -1 and text is empty.
void Win32Host::setCurSel(int id, int index) {
    SendDlgItemMessageA(hwnd_, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int Win32Host::curSel(int id) const {
    LRESULT index = SendDlgItemMessageA(hwnd_, id, CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? -1 : static_cast<int>(index);
}

void Win32Host::setIcon(int resourceId) {
    HICON large = static_cast<HICON>(LoadImageA(instance_, MAKEINTRESOURCEA(resourceId), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXICON),
                                                GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    HICON small = static_cast<HICON>(LoadImageA(instance_, MAKEINTRESOURCEA(resourceId), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON),
                                                GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

// Returns false when the pilot cancels or picks an item without a file system path; folder is left
// unchanged in both cases.
bool Win32Host::browseForFolder(const std::string& title, std::string& folder) {
    std::wstring wideTitle;
    if (!wideText(title, wideTitle)) {
        wideTitle.clear();
    }
    BROWSEINFOW info = {};
    info.hwndOwner = nullptr;
    info.pidlRoot = nullptr;
    info.lpszTitle = wideTitle.c_str();
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX | BIF_NONEWFOLDERBUTTON;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (chosen == nullptr) {
        return false;
    }
    // Wide: the ANSI form names a folder outside the code page with question marks.
    wchar_t path[MAX_PATH] = {};
    bool hasPath = SHGetPathFromIDListW(chosen, path) != FALSE;
    // The item list belongs to the caller and is freed before the result is tested, so both
    // outcomes release it.
    CoTaskMemFree(chosen);
    if (!hasPath) {
        return false;
    }
    folder = platform::toUtf8(path);
    return !folder.empty();
}

void Win32Host::messageBox(const std::string& text, const std::string& caption, MessageIcon icon) {
    UINT type = MB_OK;
    if (icon == MessageIcon::Information) {
        type |= MB_ICONINFORMATION;
    } else if (icon == MessageIcon::Error) {
        type |= MB_ICONERROR;
    }
    std::wstring wideMessage;
    std::wstring wideCaption;
    // One call takes both strings in the same form, so if either fails to convert, both go out
    // through the ANSI call.
    if (wideText(text, wideMessage) && wideText(caption, wideCaption)) {
        MessageBoxW(hwnd_, wideMessage.c_str(), wideCaption.c_str(), type);
    } else {
        MessageBoxA(hwnd_, text.c_str(), caption.c_str(), type);
    }
}

// May be called from any thread. The task is queued before the message is sent, so the window
// finds it on waking; without a window it just stays in the queue.
void Win32Host::post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    if (hwnd_ != nullptr) {
        PostMessageW(hwnd_, kRunPosted, 0, 0);
    }
}

void Win32Host::runPosted() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The queue is emptied under the lock but the tasks run outside it, so a task may call
        // post without locking mutex_ twice. If two tasks were posted before the first message is
        // handled, that message runs both and the second finds nothing.
        ready.swap(tasks_);
    }
    for (auto& task : ready) {
        task();
    }
}

}  // namespace updater
