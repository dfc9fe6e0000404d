// Known folders of the user.
#pragma once

#include <string>

namespace platform {

// The user's documents folder (Windows: CSIDL_PERSONAL; POSIX: $XDG_DOCUMENTS_DIR or ~/Documents),
// UTF-8 on every platform, for the file functions that take UTF-8 paths (platform/files.h).
// Empty when it cannot be determined.
std::string documentsFolder();

// The user's application-data folder (Windows: CSIDL_APPDATA; POSIX: $XDG_CONFIG_HOME or
// ~/.config), created when missing as the Windows shell does. Empty when it cannot be determined.
// On Windows in the ANSI code page, as the profile functions take it.
std::string applicationDataFolder();

// The separator used to form paths on this platform.
char pathSeparator();

}  // namespace platform
