// Files and folders of simulator trees. Trees come from Windows: names are matched ignoring
// case and '\' in a configuration value separates folders.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

// The entries of a folder in the order the file system lists them, without "." and "..".
// False when the folder cannot be listed.
bool listFolder(const std::string& folder, std::vector<FolderEntry>& out);

// The bytes of a file. False when it cannot be read.
bool readWholeFile(const std::string& path, std::string& out);

// The path of the existing file or folder whose name matches `path` ignoring case, with '\'
// and '/' both taken as separators. When nothing matches, `path` with native separators.
std::string resolvePath(const std::string& path);

// Existence tests through resolvePath.
bool fileExists(const std::string& path);
bool folderExists(const std::string& path);

// Copies `from` to `to` unless `to` already exists. False when `to` exists or the copy fails;
// a failed copy leaves no partial `to` behind.
bool copyFileNoOverwrite(const std::string& from, const std::string& to);

// Writing a file in place of another. These paths are UTF-8 on every platform: Windows hands
// them to its wide-character functions, so a folder under any user name works.

// Creates the folders above the file `path` that are missing. False when one cannot be made.
bool createParentFolders(const std::string& path);

// Opens `path` for writing in binary mode, created or truncated; null on failure.
std::FILE* openForWriting(const std::string& path);

// Renames `from` to `to`, replacing a file `to` in one step. False when that fails (for example
// when `to` is a folder); `from` is then unchanged.
bool replaceFile(const std::string& from, const std::string& to);

// Removes the file; false when there was none or it cannot be removed.
bool removeFile(const std::string& path);

}  // namespace platform
