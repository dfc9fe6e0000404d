// The profile (INI) reader and writer. Input: a section line, a key line and a value line, then
// the file's text. The text is parsed and queried; the key is set to the value; then the
// writer must have changed nothing but the one key's line (or added one), and the reader must
// read the value back where the names and the value are ones a profile can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/profile.h"

namespace {

// Takes the text up to the next line feed off `rest`.
std::string_view takeLine(std::string_view& rest) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

// A name or value the profile format can carry as it is: one line, no blanks at its ends (they
// are trimmed), no quote pair around it (one is taken off), and for names none of the format's
// own characters.
bool plain(std::string_view text, bool name) {
    if (text.empty() || text.front() == ' ' || text.front() == '\t' || text.back() == ' ' ||
        text.back() == '\t' || text.front() == '"' || text.front() == '\'') {
        return false;
    }
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || (name && (c == '[' || c == ']' || c == '=' || c == ';'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::string section(takeLine(rest));
    std::string key(takeLine(rest));
    std::string value(takeLine(rest));
    const std::string text(rest);

    platform::ProfileFile before;
    before.parse(text);
    std::string found;
    before.get(section, key, found);
    before.hasSection(section);
    before.forEachEntry(section, [](std::string_view, std::string_view) {});

    const std::string written = platform::setProfileValue(text, section, key, value, "\r\n");

    // Every byte outside the one changed line is kept: the text differs from the written one
    // only within a single line of the original.
    std::size_t prefix = 0;
    while (prefix < text.size() && prefix < written.size() && text[prefix] == written[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < text.size() - prefix && suffix < written.size() - prefix &&
           text[text.size() - 1 - suffix] == written[written.size() - 1 - suffix]) {
        ++suffix;
    }
    const std::string_view removed =
        std::string_view(text).substr(prefix, text.size() - prefix - suffix);
    if (removed.find('\n') != std::string_view::npos) {
        std::abort();
    }

    if (plain(section, true) && plain(key, true) && plain(value, false) &&
        text.find('\0') == std::string::npos) {
        platform::ProfileFile after;
        after.parse(written);
        std::string read;
        if (!after.get(section, key, read) || read != value) {
            std::abort();
        }
    }
    return 0;
}
