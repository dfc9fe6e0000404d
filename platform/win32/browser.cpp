#include "platform/browser.h"

// shellapi.h needs the declarations of windows.h first.
#include <windows.h>

#include <shellapi.h>

#include "platform/win32/wide.h"

namespace platform {

bool openInBrowser(const std::string& address) {
    std::wstring wide;
    if (address.rfind("http://", 0) != 0 || !toWide(address, wide)) {
        return false;
    }
    // Values above 32 are success.
    auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

}  // namespace platform
