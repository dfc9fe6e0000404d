#include "platform/registry.h"

#include <windows.h>

namespace platform {

namespace {

HKEY rootKey(RegistryRoot root) {
    return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

}  // namespace

bool readRegistryDword(RegistryRoot root, const char* keyPath, const char* valueName,
                       uint32_t& out) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegGetValueA(rootKey(root), keyPath, valueName, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS) {
        return false;
    }
    out = value;
    return true;
}

bool readRegistryString(RegistryRoot root, const char* keyPath, const char* valueName, char* out,
                        size_t outSize) {
    if (out == nullptr || outSize == 0) {
        return false;
    }
    DWORD size = static_cast<DWORD>(outSize);
    if (RegGetValueA(rootKey(root), keyPath, valueName, RRF_RT_REG_SZ, nullptr, out, &size) !=
        ERROR_SUCCESS) {
        out[0] = '\0';
        return false;
    }
    out[outSize - 1] = '\0';
    return true;
}

}  // namespace platform
