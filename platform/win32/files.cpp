#include "platform/files.h"

#include <windows.h>

namespace platform {

bool listFolder(const std::string& folder, std::vector<FolderEntry>& out) {
    out.clear();
    std::string pattern = folder + "\\*";
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    do {
        std::string name = data.cFileName;
        if (name == "." || name == "..") {
            continue;
        }
        out.push_back(FolderEntry{name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return true;
}

std::string resolvePath(const std::string& path) {
    // Windows matches names ignoring case already; only the separators are made native.
    std::string native = path;
    for (char& c : native) {
        if (c == '/') {
            c = '\\';
        }
    }
    return native;
}

bool fileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(resolvePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool folderExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(resolvePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool copyFileNoOverwrite(const std::string& from, const std::string& to) {
    if (GetFileAttributesA(to.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    if (CopyFileA(from.c_str(), to.c_str(), TRUE)) {
        return true;
    }
    // Never leave half a copy: an existing backup is trusted as the original.
    if (GetFileAttributesA(to.c_str()) != INVALID_FILE_ATTRIBUTES) {
        DeleteFileA(to.c_str());
    }
    return false;
}

}  // namespace platform
