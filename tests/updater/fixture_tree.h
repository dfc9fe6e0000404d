// Test helpers: a temporary folder and small file utilities for simulator fixture trees.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace tavisk_test {

// Paths in the tests are UTF-8, as the code under test takes them, on Windows too (where a
// narrow path would be read in the Windows code page).
inline std::filesystem::path pathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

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
    std::string file(const std::string& relative) const { return utf8Of(root_ / pathOf(relative)); }

  private:
    std::filesystem::path root_;
};

inline void writeAll(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(pathOf(path).parent_path());
    std::ofstream out(pathOf(path), std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string readAll(const std::string& path) {
    std::ifstream in(pathOf(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A path as the platform compares paths: POSIX byte for byte; Windows ignoring case, with '/'
// and '\\' the same separator.
inline std::string comparablePath(std::string path) {
#ifdef _WIN32
    for (char& c : path) {
        c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
#endif
    return path;
}

// A profile file's text as UTF-8: Windows keeps a file in UTF-16 (with its mark) once it holds a
// text its code page cannot say, such as a folder in another alphabet.
inline std::string profileText(const std::string& bytes) {
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xFE) {
        return bytes;
    }
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        unsigned long c =
            static_cast<unsigned char>(bytes[i]) |
            (static_cast<unsigned long>(static_cast<unsigned char>(bytes[i + 1])) << 8);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            unsigned long low =
                static_cast<unsigned char>(bytes[i + 2]) |
                (static_cast<unsigned long>(static_cast<unsigned char>(bytes[i + 3])) << 8);
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (c >> 18));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

// The section headers and key=value lines of a profile text, trimmed, one a line, in file order.
inline std::string profileEntries(const std::string& bytes) {
    const std::string text = profileText(bytes);
    std::string entries;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        size_t first = line.find_first_not_of(" \t\r");
        size_t last = line.find_last_not_of(" \t\r");
        if (first == std::string::npos || line[first] == ';') {
            continue;
        }
        line = line.substr(first, last - first + 1);
        if (line[0] == '[' || line.find('=') != std::string::npos) {
            entries += line + "\n";
        }
    }
    return entries;
}

// A profile file the code under test wrote, against the text expected. POSIX: byte for byte, as
// our writer keeps every other byte. Windows: the same entries in the same order, since the
// system's writer may lay the rest out anew (Wine's drops blank lines, moves a new key past the
// section's trailing comments and ends every line with CR LF).
inline ::testing::AssertionResult sameProfileText(const std::string& actual,
                                                  const std::string& expected) {
#ifdef _WIN32
    const bool same = profileEntries(actual) == profileEntries(expected);
#else
    const bool same = actual == expected;
#endif
    if (same) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "profile text\n"
                                         << actual << "\nis not the expected\n"
                                         << expected;
}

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
