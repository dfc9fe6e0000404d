// Points the user's folders and the registry file of a test at a temporary folder, and restores
// the environment afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/updater/fixture_tree.h"

namespace tavisk_test {

class UserFolders {
  public:
    explicit UserFolders(const TempDir& dir) : dir_(dir) {
        save("HOME");
        save("XDG_CONFIG_HOME");
        save("TAVISK_REGISTRY_FILE");
        ::setenv("HOME", dir.file("home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        ::setenv("TAVISK_REGISTRY_FILE", dir.file("registry.ini").c_str(), 1);
    }
    ~UserFolders() {
        for (auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;

    void registry(const std::string& text) const { writeAll(dir_.file("registry.ini"), text); }
    void noApplicationData() const {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("HOME");
    }

  private:
    void save(const char* name) {
        const char* v = std::getenv(name);
        saved_.emplace_back(name, v != nullptr ? std::optional<std::string>(v) : std::nullopt);
    }
    const TempDir& dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace tavisk_test
