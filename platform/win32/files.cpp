/*
 * File and folder operations on Win32 for paths in UTF-8. A path is turned into wide characters
 * with toWide before it reaches the system, and one that cannot be converted makes the function
 * report failure. The functions share no state; listFolder and readWholeFile clear their output
 * first, so no earlier content is left after a failure.
 */
#include "platform/files.h"

#include <windows.h>

#include <cwchar>

#include "platform/win32/wide.h"

namespace platform {

bool listFolder(const std::string& folder, std::vector<FolderEntry>& out) {
    out.clear();
    std::wstring pattern;
    if (!toWide(folder + "\\*", pattern)) {
        return false;
    }
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        // The root of an empty drive has no "." or ".." to match and gives this code, so it counts
        // as an empty folder. Other codes, such as that for a missing folder, are failures.
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    do {
        std::string name = toUtf8(data.cFileName);
        // "." and ".." would send a recursive walk round in circles. continue jumps to the
        // FindNextFileW condition, so the search still moves on.
        if (name.empty() || name == "." || name == "..") {
            continue;
        }
        out.push_back(FolderEntry{name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(find, &data));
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

namespace {

// A path that cannot be converted gives the same value as a missing one, so both checks below
// answer false for it.
DWORD attributesOf(const std::string& path) {
    std::wstring wide;
    return toWide(resolvePath(path), wide) ? GetFileAttributesW(wide.c_str())
                                           : INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool fileExists(const std::string& path) {
    DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool folderExists(const std::string& path) {
    DWORD attributes = attributesOf(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, so the folder bit alone would take a missing path
    // for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool copyFileNoOverwrite(const std::string& from, const std::string& to) {
    std::wstring wideFrom;
    std::wstring wideTo;
    // An existing target is refused before the copy starts, so the clean-up below does not delete
    // a backup made earlier.
    if (!toWide(from, wideFrom) || !toWide(to, wideTo) ||
        GetFileAttributesW(wideTo.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    if (CopyFileW(wideFrom.c_str(), wideTo.c_str(), TRUE)) {
        return true;
    }
    // Never leave half a copy: an existing backup is trusted as the original.
    if (GetFileAttributesW(wideTo.c_str()) != INVALID_FILE_ATTRIBUTES) {
        DeleteFileW(wideTo.c_str());
    }
    return false;
}

bool readWholeFile(const std::string& path, std::string& out) {
    out.clear();
    std::wstring wide;
    if (!toWide(path, wide)) {
        return false;
    }
    // Sharing write access lets the file open while another program holds it open for writing.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    char buffer[16384];
    DWORD read = 0;
    bool ok = true;
    // The end of the file is a successful read of 0 bytes. A failed read leaves ok false, and out
    // then holds the part read so far.
    while ((ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr) != 0) && read > 0) {
        out.append(buffer, read);
    }
    CloseHandle(file);
    return ok;
}

bool createParentFolders(const std::string& path) {
    std::wstring wide;
    if (!toWide(path, wide)) {
        return false;
    }
    size_t end = wide.find_last_of(L"\\/");
    // A bare file name, or a file directly under the root, needs no folder.
    if (end == std::wstring::npos || end == 0) {
        return true;
    }
    std::wstring folder = wide.substr(0, end);
    // Create each missing folder from the top; "C:" and the parts of "\\server\share" exist.
    for (size_t at = folder.find_first_of(L"\\/", 0); at != std::wstring::npos;
         at = folder.find_first_of(L"\\/", at + 1)) {
        // Skips a leading separator, the one after a drive and the second of a pair. For the
        // folder "C:\a\b" the loop creates "C:\a", and the call after it creates "C:\a\b".
        if (at == 0 || folder[at - 1] == L':' || folder[at - 1] == L'\\') {
            continue;
        }
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    }
    CreateDirectoryW(folder.c_str(), nullptr);
    // CreateDirectoryW also fails for a folder that exists, so its results are ignored and the
    // attributes decide.
    DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::FILE* openForWriting(const std::string& path) {
    std::wstring wide;
    // Binary mode writes '\n' unchanged; an existing file is emptied on opening. The caller closes
    // the stream.
    return toWide(path, wide) ? _wfopen(wide.c_str(), L"wb") : nullptr;
}

bool replaceFile(const std::string& from, const std::string& to) {
    std::wstring wideFrom;
    std::wstring wideTo;
    // Without MOVEFILE_COPY_ALLOWED the move fails between volumes, so both paths must be on the
    // same one.
    return toWide(from, wideFrom) && toWide(to, wideTo) &&
           MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool removeFile(const std::string& path) {
    std::wstring wide;
    return toWide(path, wide) && DeleteFileW(wide.c_str()) != 0;
}

}  // namespace platform
