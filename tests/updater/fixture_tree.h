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

namespace tavisk_test {

// A simulator folder built on disk the way a tree copied from Windows looks: CRLF files and names
// in mixed case.
class SimulatorTree {
  public:
    explicit SimulatorTree(const std::string& root) : root_(root) {}
    const std::string& root() const { return root_; }

    // Writes a file below the root, creating its folders; '\n' becomes CRLF.
    std::string write(const std::string& relative, const std::string& text) const {
        std::string crlf;
        for (char c : text) {
            if (c == '\n') {
                crlf += '\r';
            }
            crlf += c;
        }
        std::string path = root_ + "/" + relative;
        writeAll(path, crlf);
        return path;
    }

    // A fltsim section text.
    static std::string fltsim(int n, const std::string& title, const std::string& manufacturer,
                              const std::string& model, const std::string& variation,
                              const std::string& panelLine = "") {
        std::string s = "[fltsim." + std::to_string(n) + "]\ntitle=" + title + "\n";
        if (!panelLine.empty()) {
            s += panelLine + "\n";
        }
        if (!manufacturer.empty()) {
            s += "ui_manufacturer=" + manufacturer + "\n";
        }
        if (!model.empty()) {
            s += "ui_type=" + model + "\n";
        }
        if (!variation.empty()) {
            s += "ui_variation=" + variation + "\n";
        }
        return s + "\n";
    }

    static std::string panelCfg(int window00Gauges, bool vcockpit) {
        std::string s = "// panel file\n[Window Titles]\nWindow00=Main Panel\n\n[Window00]\n";
        for (int i = 0; i < window00Gauges; ++i) {
            s += "gauge0" + std::to_string(i) + "=Some!Gauge, " + std::to_string(i) + ",0\n";
        }
        if (vcockpit) {
            s += "\n[Vcockpit01]\nfile=vc.bmp\ngauge00=Some!Vc, 0,0\ngauge01=Some!Vc2, 1,0\n";
        }
        return s;
    }

  private:
    std::string root_;
};

}  // namespace tavisk_test
