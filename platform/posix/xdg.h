// The user's folders as the XDG variables name them, with their defaults under $HOME.
#pragma once

#include <cstdlib>
#include <string>

namespace platform::posix {

// The absolute folder `variable` names, else `underHome` below $HOME; empty without either.
inline std::string xdgFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        return {};
    }
    std::string path = home;
    if (path.back() != '/') {
        path += '/';
    }
    return path + underHome;
}

}  // namespace platform::posix
