// The dialog's controls by number, behind a small interface each toolkit implements.
#pragma once

#include <functional>
#include <string>

namespace updater {

inline constexpr int kDialogTemplate = 102;
inline constexpr int kApplicationIcon = 128;

inline constexpr int kLocationField = 1000;
inline constexpr int kChangeButton = 1001;
inline constexpr int kManufacturerList = 1002;
inline constexpr int kModelList = 1003;
inline constexpr int kVariationList = 1004;
inline constexpr int kStatusField = 1005;
inline constexpr int kLookList = 1008;
inline constexpr int kAddButton = 1010;
inline constexpr int kCloseButton = 2;

enum class Notification { Clicked, SelectionChanged };
enum class MessageIcon { None, Information, Error };

// Every call but post() is made on the dialog's thread.
class Controls {
  public:
    virtual ~Controls() = default;

    // Edit fields; for a drop-down list text() is the selected item, "" without a selection.
    virtual void setText(int id, const std::string& text) = 0;
    virtual std::string text(int id) const = 0;
    virtual void enable(int id, bool enabled) = 0;
    virtual bool isEnabled(int id) const = 0;

    // Sorted drop-down lists.
    virtual void resetContent(int id) = 0;
    virtual int addString(int id, const std::string& item) = 0;              // index where it went
    virtual int findStringExact(int id, const std::string& item) const = 0;  // ignoring case; -1
    virtual int itemCount(int id) const = 0;
    virtual void setCurSel(int id, int index) = 0;  // no selection-change notification
    virtual int curSel(int id) const = 0;

    virtual void setIcon(int resourceId) = 0;

    // Folder browser: false when cancelled or when the choice has no file-system path.
    virtual bool browseForFolder(const std::string& title, std::string& folder) = 0;
    virtual void messageBox(const std::string& text, const std::string& caption,
                            MessageIcon icon) = 0;

    // Runs task later on the dialog's thread; callable from any thread.
    virtual void post(std::function<void()> task) = 0;

    virtual void endDialog(int result) = 0;
};

}  // namespace updater
