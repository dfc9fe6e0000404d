#include "platform/registry.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "platform/win32/wide.h"

namespace platform {

namespace {

// The machine keys read here are the simulators' installation keys. The simulators are 32-bit
// programs, whose installers write them in the 32-bit view; a 64-bit program reads that view
// only when it asks for it (a 32-bit program, or 32-bit Windows, has no other).
HKEY openKey(RegistryRoot root, const char* keyPath) {
    HKEY key = nullptr;
    const REGSAM access =
        root == RegistryRoot::LocalMachine ? KEY_QUERY_VALUE | KEY_WOW64_32KEY : KEY_QUERY_VALUE;
    HKEY rootKey = root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    if (RegOpenKeyExA(rootKey, keyPath, 0, access, &key) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

LSTATUS readValue(RegistryRoot root, const char* keyPath, const char* valueName, DWORD type,
                  void* out, DWORD* size) {
    HKEY key = openKey(root, keyPath);
    if (key == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    LSTATUS status = RegGetValueA(key, nullptr, valueName, type, nullptr, out, size);
    RegCloseKey(key);
    return status;
}

}  // namespace

bool readRegistryDword(RegistryRoot root, const char* keyPath, const char* valueName,
                       uint32_t& out) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (readValue(root, keyPath, valueName, RRF_RT_REG_DWORD, &value, &size) != ERROR_SUCCESS) {
        return false;
    }
    out = value;
    return true;
}

// Wide, then UTF-8: the value may name a folder outside the Windows code page. A value that
// does not fit whole is not read (a cut folder name names another folder).
bool readRegistryString(RegistryRoot root, const char* keyPath, const char* valueName, char* out,
                        size_t outSize) {
    if (out == nullptr || outSize == 0) {
        return false;
    }
    out[0] = '\0';
    std::wstring wideKey;
    std::wstring wideName;
    if (keyPath == nullptr || !toWide(keyPath, wideKey) ||
        (valueName != nullptr && !toWide(valueName, wideName))) {
        return false;
    }
    HKEY rootKey = root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const REGSAM access =
        root == RegistryRoot::LocalMachine ? KEY_QUERY_VALUE | KEY_WOW64_32KEY : KEY_QUERY_VALUE;
    HKEY key = nullptr;
    if (RegOpenKeyExW(rootKey, wideKey.c_str(), 0, access, &key) != ERROR_SUCCESS) {
        return false;
    }
    wchar_t value[1024] = {};
    DWORD size = sizeof value;
    LSTATUS status = RegGetValueW(key, nullptr, valueName != nullptr ? wideName.c_str() : nullptr,
                                  RRF_RT_REG_SZ, nullptr, value, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        return false;
    }
    std::string utf8 = toUtf8(value);
    if (utf8.size() >= outSize) {
        return false;
    }
    std::memcpy(out, utf8.c_str(), utf8.size() + 1);
    return true;
}

}  // namespace platform
