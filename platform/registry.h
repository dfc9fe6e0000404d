// Registry values. POSIX: an INI file whose sections are full key paths
// ([HKEY_CURRENT_USER\SOFTWARE\...]), from TAVISK_REGISTRY_FILE or
// $XDG_CONFIG_HOME/TaviskMobile/registry.ini.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// LocalMachine holds the simulators' installation keys. On Windows it is read in the 32-bit view,
// where the 32-bit simulators write them, also by a 64-bit program.
enum class RegistryRoot { CurrentUser, LocalMachine };

// False when the key or the value is missing.
bool readRegistryDword(RegistryRoot root, const char* keyPath, const char* valueName,
                       uint32_t& out);
bool readRegistryString(RegistryRoot root, const char* keyPath, const char* valueName, char* out,
                        size_t outSize);

}  // namespace platform
