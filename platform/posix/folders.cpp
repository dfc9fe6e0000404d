#include "platform/folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

std::string fromEnvOrHome(const char* variable, const char* underHome) {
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
    path += underHome;
    return path;
}

}  // namespace

std::string documentsFolder() {
    return fromEnvOrHome("XDG_DOCUMENTS_DIR", "Documents");
}

std::string applicationDataFolder() {
    std::string path = fromEnvOrHome("XDG_CONFIG_HOME", ".config");
    if (!path.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        if (!std::filesystem::is_directory(path, ec)) {
            return {};
        }
    }
    return path;
}

char pathSeparator() {
    return '/';
}

}  // namespace platform
