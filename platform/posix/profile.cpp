/*
 * Reads and writes single values of INI files, leaving the parsing to ProfileFile and the text
 * edit to setProfileValue. A read falls back to the caller's default when the file or the key
 * cannot be had. A write loads the whole text, changes it in memory and puts it back by renaming a
 * finished temporary file.
 */
#include "platform/profile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Cuts to fit and returns the length without the terminator: hello into 4 bytes gives hel and 3.
size_t copyOut(std::string_view value, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) {
        return 0;
    }
    size_t n = value.size() < outSize - 1 ? value.size() : outSize - 1;
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return n;
}

}  // namespace

size_t readProfileString(const char* path, const char* section, const char* key,
                         const char* defaultValue, char* out, size_t outSize) {
    ProfileFile file;
    std::string value;
    if (file.load(path) && file.get(section, key, value)) {
        return copyOut(value, out, outSize);
    }
    // The Windows reader drops trailing blanks of the default.
    std::string_view def = defaultValue != nullptr ? defaultValue : "";
    // Only spaces go, and only from the default; a value found in the file is copied as get
    // returned it.
    while (!def.empty() && def.back() == ' ') {
        def.remove_suffix(1);
    }
    return copyOut(def, out, outSize);
}

bool writeProfileString(const char* path, const char* section, const char* key, const char* value) {
    // A null key or value is refused here, where the Windows call would delete the section or the
    // key.
    if (path == nullptr || section == nullptr || key == nullptr || value == nullptr) {
        return false;
    }
    std::error_code ec;
    fs::path target(path);
    fs::file_status st = fs::status(target, ec);
    std::string text;
    // A missing file is no error: the edit starts from empty text and the rename creates the file.
    bool exists = fs::exists(st);
    if (exists) {
        // A file without write permission is read-only, whoever runs us.
        if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) {
            return false;
        }
        std::ifstream in(target, std::ios::binary);
        if (!in) {
            return false;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) {
            return false;
        }
    }
    std::string updated = setProfileValue(text, section, key, value, "\n");

    // Write beside the file and rename over it, so a failed write leaves the old file whole.
    fs::path temp = target;
    temp += ".tmp-write";
    {
        // The stream lives in its own block so that it is closed before the rename.
        std::ofstream outFile(temp, std::ios::binary | std::ios::trunc);
        if (!outFile) {
            return false;
        }
        outFile.write(updated.data(), static_cast<std::streamsize>(updated.size()));
        // Pushes out buffered bytes, so that a full disk shows in the test below while the old
        // file is still in place.
        outFile.flush();
        if (!outFile) {
            outFile.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    if (exists) {
        // The temporary file starts with default permissions, and the rename would otherwise give
        // those to the target.
        fs::permissions(temp, st.permissions(), ec);
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace platform
