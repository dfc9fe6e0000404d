// Profile (INI) files with the observable behaviour of the Windows profile functions:
// section and key names match ignoring case, values are trimmed and lose one pair of
// surrounding quotes, a write changes only the one key's line and keeps every other byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// A profile file parsed once and queried many times (a scan reads each file once).
class ProfileFile {
  public:
    // False when the file cannot be read; the object is then empty.
    bool load(const std::string& path);
    // Files read by load() in this process, for measurements.
    static unsigned long long filesRead();
    void parse(std::string_view text);

    // False when the section or the key is missing. The first of duplicate sections and keys wins.
    bool get(std::string_view section, std::string_view key, std::string& out) const;
    bool hasSection(std::string_view section) const;

    // Calls f(key, value) for every entry of the section in file order, values as get gives them.
    template <typename F>
    void forEachEntry(std::string_view section, F&& f) const {
        if (const Section* s = findSection(section)) {
            for (const Entry& e : s->entries) {
                f(std::string_view(e.key), unquote(e.value));
            }
        }
    }

  private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const Section* findSection(std::string_view section) const;
    static std::string_view unquote(std::string_view value);
    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> index_;  // lower-case name -> first such section
};

// Like GetPrivateProfileStringA for one key: copies the value, or defaultValue when the key
// is missing, cut to outSize - 1 characters. Returns the number of characters copied.
size_t readProfileString(const char* path, const char* section, const char* key,
                         const char* defaultValue, char* out, size_t outSize);

// Like WritePrivateProfileStringA with a value: the file is created when missing. False when
// the file is read-only or cannot be written; the file is then unchanged.
bool writeProfileString(const char* path, const char* section, const char* key, const char* value);

// The text edit behind the writer: `text` with key set to value. Only that key's line changes;
// a missing key goes after the section's last entry, a missing section at the end. New lines
// use the text's own line ending, `newline` when the text has none.
std::string setProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value, std::string_view newline);

// Name comparison ignoring ASCII case, as profile and file names are compared.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace platform
