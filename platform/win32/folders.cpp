#include "platform/folders.h"

#include <shlobj.h>
#include <windows.h>

#include "platform/win32/wide.h"

namespace platform {

namespace {

std::string shellFolder(int csidl, DWORD type) {
    char path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, type, path))) {
        return {};
    }
    return path;
}

}  // namespace

std::string documentsFolder() {
    // Wide: the ANSI form cannot name a folder whose user name is outside the code page, and
    // names the others in bytes that are not UTF-8.
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr,
                                SHGFP_TYPE_CURRENT, path))) {
        return {};
    }
    return toUtf8(path);
}

std::string applicationDataFolder() {
    return shellFolder(CSIDL_APPDATA, SHGFP_TYPE_DEFAULT);
}

char pathSeparator() {
    return '\\';
}

}  // namespace platform
