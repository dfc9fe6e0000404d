#include "platform/folders.h"

#include <shlobj.h>
#include <windows.h>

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
    return shellFolder(CSIDL_PERSONAL, SHGFP_TYPE_CURRENT);
}

std::string applicationDataFolder() {
    return shellFolder(CSIDL_APPDATA, SHGFP_TYPE_DEFAULT);
}

char pathSeparator() {
    return '\\';
}

}  // namespace platform
