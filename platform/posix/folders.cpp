/*
 * Finds the documents and application data folders through xdgFolder. Only the second is created
 * when missing; an empty result means there is no usable folder.
 */
#include "platform/folders.h"

#include <filesystem>
#include <system_error>

#include "platform/posix/xdg.h"

namespace platform {

std::string documentsFolder() {
    return posix::xdgFolder("XDG_DOCUMENTS_DIR", "Documents");
}

std::string applicationDataFolder() {
    std::string path = posix::xdgFolder("XDG_CONFIG_HOME", ".config");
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
