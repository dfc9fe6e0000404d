#include "platform/folders.h"

#include <shlobj.h>
#include <windows.h>

#include "platform/win32/wide.h"

namespace platform {

namespace {

// Wide: the ANSI form cannot name a folder whose user name is outside the code page, and names
// the others in bytes that are not UTF-8.
std::string shellFolder(int csidl, DWORD type) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, type, path))) {
        return {};
    }
    return toUtf8(path);
}

}  // namespace

std::string documentsFolder() {
    return shellFolder(CSIDL_PERSONAL, SHGFP_TYPE_CURRENT);
}

std::string applicationDataFolder() {
    return shellFolder(CSIDL_APPDATA, SHGFP_TYPE_DEFAULT);
}

char pathSeparator() {
    return '\\';
}

}  // namespace platform
