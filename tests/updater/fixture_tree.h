// Test helpers: a temporary folder and small file utilities for simulator fixture trees.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace tavisk_test {

class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path() /
                ("tavisk-updater-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(root_);
    }
    ~TempDir() {
        std::error_code ec;
        // Read-only files left by a test must not stop the clean-up.
        for (auto& e : std::filesystem::recursive_directory_iterator(root_, ec)) {
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
        std::filesystem::remove_all(root_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return root_; }
    std::string file(const std::string& relative) const { return (root_ / relative).string(); }

  private:
    std::filesystem::path root_;
};

inline void writeAll(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct ScopedEnv {
    static void set(const char* name, const char* value) { ::setenv(name, value, 1); }
    static void unset(const char* name) { ::unsetenv(name); }
};

}  // namespace tavisk_test
