// Points the user's folders and the registry of a test at a temporary folder, and restores them
// afterwards. POSIX: HOME, XDG_CONFIG_HOME and the registry file. Windows: the registry is the
// real one, and the application-data folder is the user's own (the updater asks the shell for
// its default place, which nothing redirects): the settings file there is removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/system.h"
#include "tests/updater/fixture_tree.h"

namespace tavisk_test {

class UserFolders {
  public:
    explicit UserFolders(const TempDir& dir) : registry(dir.path()) {
#ifdef _WIN32
        const char* appData = std::getenv("APPDATA");
        settings_ = std::filesystem::path(appData != nullptr ? appData : "") / "PanelUpdater.cfg";
        std::error_code ignored;
        std::filesystem::remove(settings_, ignored);
#else
        save("HOME");
        save("XDG_CONFIG_HOME");
        testsupport::setEnvironment("HOME", dir.file("home").c_str());
        testsupport::setEnvironment("XDG_CONFIG_HOME", dir.file("config").c_str());
        settings_ = dir.path() / "config" / "PanelUpdater.cfg";
#endif
    }
    ~UserFolders() {
#ifdef _WIN32
        std::error_code ignored;
        std::filesystem::remove(settings_, ignored);
#endif
        for (auto& [name, value] : saved_) {
            testsupport::setEnvironment(name.c_str(), value ? value->c_str() : nullptr);
        }
    }
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;

    // Where the updater keeps PanelUpdater.cfg.
    std::string settingsFile() const {
        return settings_.string();
    }

#ifndef _WIN32
    void noApplicationData() const {
        testsupport::setEnvironment("XDG_CONFIG_HOME", nullptr);
        testsupport::setEnvironment("HOME", nullptr);
    }
#endif

    // The simulators' installation keys and the gauge's setting.
    testsupport::TestRegistry registry;

  private:
    void save(const char* name) {
        const char* v = std::getenv(name);
        saved_.emplace_back(name, v != nullptr ? std::optional<std::string>(v) : std::nullopt);
    }
    std::filesystem::path settings_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace tavisk_test
