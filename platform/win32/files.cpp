#include "platform/files.h"

#include <windows.h>

#include <cwchar>

#include "platform/win32/wide.h"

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

bool createParentFolders(const std::string& path) {
    std::wstring wide;
    if (!toWide(path, wide)) {
        return false;
    }
    size_t end = wide.find_last_of(L"\\/");
    if (end == std::wstring::npos || end == 0) {
        return true;
    }
    std::wstring folder = wide.substr(0, end);
    // Create each missing folder from the top; "C:" and the parts of "\\server\share" exist.
    for (size_t at = folder.find_first_of(L"\\/", 0); at != std::wstring::npos;
         at = folder.find_first_of(L"\\/", at + 1)) {
        if (at == 0 || folder[at - 1] == L':' || folder[at - 1] == L'\\') {
            continue;
        }
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    }
    CreateDirectoryW(folder.c_str(), nullptr);
    DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::FILE* openForWriting(const std::string& path) {
    std::wstring wide;
    return toWide(path, wide) ? _wfopen(wide.c_str(), L"wb") : nullptr;
}

bool replaceFile(const std::string& from, const std::string& to) {
    std::wstring wideFrom;
    std::wstring wideTo;
    return toWide(from, wideFrom) && toWide(to, wideTo) &&
           MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool removeFile(const std::string& path) {
    std::wstring wide;
    return toWide(path, wide) && DeleteFileW(wide.c_str()) != 0;
}

}  // namespace platform
