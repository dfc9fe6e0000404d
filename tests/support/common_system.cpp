/*
 * Holds the test helpers that need no separate code for each platform: text and path conversion,
 * and the list of values behind the test registry.
 */
#include "tests/support/system.h"

namespace testsupport {

std::string withLineFeeds(std::string text) {
#ifdef _WIN32
    size_t to = 0;
    for (size_t from = 0; from < text.size(); ++from) {
        // Drops a carriage return only before a line feed; a lone one stays.
        if (!(text[from] == '\r' && from + 1 < text.size() && text[from + 1] == '\n')) {
            text[to++] = text[from];
        }
    }
    text.resize(to);
#endif
    return text;
}

std::string utf8Path(const std::filesystem::path& path) {
    // In C++20 this is a string of char8_t, so the bytes are copied over.
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

void TestRegistry::setDword(platform::RegistryRoot root, const std::string& key,
                            const std::string& name, uint32_t value) {
    set(Value{root, key, name, std::to_string(value), true, value});
}

void TestRegistry::setString(platform::RegistryRoot root, const std::string& key,
                             const std::string& name, const std::string& value) {
    set(Value{root, key, name, value, false, 0});
}

// Replaces a value with the same root, key and name, otherwise appends it.
void TestRegistry::set(Value value) {
    for (Value& v : values_) {
        if (v.root == value.root && v.key == value.key && v.name == value.name) {
            v = value;
            write();
            return;
        }
    }
    values_.push_back(std::move(value));
    write();
}

}  // namespace testsupport
