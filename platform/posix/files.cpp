/*
 * Lists, tests, reads, copies and replaces files, reporting failure by return value instead of
 * exceptions from std::filesystem. The folder listing and the two existence tests pass their path
 * through resolvePath, which accepts backslashes and names in the wrong case. The other functions
 * take the path exactly as given, so a caller that needs the lookup must call resolvePath first.
 */
#include "platform/files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/profile.h"

namespace platform {

namespace fs = std::filesystem;

bool listFolder(const std::string& folder, std::vector<FolderEntry>& out) {
    out.clear();
    std::error_code ec;
    fs::directory_iterator it(resolvePath(folder), ec);
    if (ec) {
        return false;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            return false;
        }
        // Kept apart from the loop's own code: an entry whose type cannot be read is listed as no
        // folder and does not end the listing.
        std::error_code typeEc;
        out.push_back(FolderEntry{it->path().filename().string(), it->is_directory(typeEc)});
    }
    return true;
}

std::string resolvePath(const std::string& path) {
    std::string native = path;
    for (char& c : native) {
        if (c == '\\') {
            c = '/';
        }
    }
    std::error_code ec;
    // An exact match wins before any search. symlink_status looks at the link itself, so a
    // dangling link counts as present.
    if (native.empty() || fs::exists(fs::symlink_status(native, ec))) {
        return native;
    }
    // Walk the components and look each missing one up in its folder ignoring case.
    fs::path given(native);
    fs::path current;
    // Set once a component has no match: the rest is then appended as given, since there is no
    // folder left to search.
    bool lost = false;
    for (const fs::path& part : given) {
        if (current.empty() && part == given.root_path()) {
            current = part;
            continue;
        }
        fs::path exact = current.empty() ? part : current / part;
        if (lost || part == "." || part == ".." || part.empty() ||
            fs::exists(fs::symlink_status(exact, ec))) {
            current = std::move(exact);
            continue;
        }
        bool found = false;
        fs::directory_iterator it(current.empty() ? fs::path(".") : current, ec);
        if (!ec) {
            const std::string wanted = part.string();
            for (; it != fs::directory_iterator(); it.increment(ec)) {
                if (ec) {
                    break;
                }
                // With only Data/Map.txt on disk, data\map.TXT first becomes data/map.TXT, then
                // matches Data and then Map.txt inside it. When two names differ only in case, the
                // one the directory yields first is taken.
                if (equalsIgnoreCase(it->path().filename().string(), wanted)) {
                    current =
                        current.empty() ? it->path().filename() : current / it->path().filename();
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            current = std::move(exact);
            lost = true;
        }
    }
    std::string result = current.string();
    // Keep a trailing separator the caller gave.
    if (!native.empty() && native.back() == '/' && (result.empty() || result.back() != '/')) {
        result += '/';
    }
    return result;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(resolvePath(path), ec);
}

bool folderExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(resolvePath(path), ec);
}

bool readWholeFile(const std::string& path, std::string& out) {
    out.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool copyFileNoOverwrite(const std::string& from, const std::string& to) {
    std::error_code ec;
    // This test comes first so that the cleanup below is not reached for a file that was already
    // here.
    if (fs::exists(fs::symlink_status(to, ec))) {
        return false;
    }
    if (fs::copy_file(from, to, fs::copy_options::none, ec)) {
        return true;
    }
    // Never leave half a copy: an existing backup is trusted as the original.
    if (fs::exists(fs::symlink_status(to, ec))) {
        fs::remove(to, ec);
    }
    return false;
}

bool createParentFolders(const std::string& path) {
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) {
        return true;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The error code is tested, not the return value, because create_directories also returns
    // false for a folder that already exists.
    return !ec && fs::is_directory(folder, ec);
}

// Empties an existing file at once. The caller owns the stream and closes it; null means it could
// not be opened.
std::FILE* openForWriting(const std::string& path) {
    return std::fopen(path.c_str(), "wb");
}

bool replaceFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    // Works only within one file system; across two, rename fails and nothing is copied.
    fs::rename(from, to, ec);
    return !ec;
}

bool removeFile(const std::string& path) {
    std::error_code ec;
    // False both for a missing file and for a failed removal.
    return fs::remove(path, ec);
}

}  // namespace platform
