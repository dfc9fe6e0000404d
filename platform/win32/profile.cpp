#include "platform/profile.h"

#include <windows.h>

namespace platform {

size_t readProfileString(const char* path, const char* section, const char* key,
                         const char* defaultValue, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) {
        return 0;
    }
    return GetPrivateProfileStringA(section, key, defaultValue, out, static_cast<DWORD>(outSize),
                                    path);
}

bool writeProfileString(const char* path, const char* section, const char* key, const char* value) {
    if (path == nullptr || section == nullptr || key == nullptr || value == nullptr) {
        return false;
    }
    // A read-only file is not written, whoever runs us (an administrator may otherwise get the
    // write through where a user could not).
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return false;
    }
    return WritePrivateProfileStringA(section, key, value, path) != FALSE;
}

}  // namespace platform
