/*
 * Parses INI text into sections and entries, answers lookups in them, and edits a single value
 * inside a text. The parser and setProfileValue both split text with forEachLine and sort each
 * line with classify, so a lookup and an edit agree on what counts as a section or a key. load
 * reads a file and hands it to parse, which fills sections_ in file order and index_ with
 * lower-case names; get and hasSection then go through findSection. Values are stored with their
 * quotes, which come off only when a value is handed out.
 */
#include "platform/profile.h"

#include <atomic>
#include <fstream>
#include <iterator>

#include "platform/files.h"

namespace platform {

namespace {

// Only A to Z change, whatever the locale, so the bytes of non-ASCII characters must match
// exactly.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// One line of a profile file, classified the way the Windows reader sees it.
struct Line {
    enum Kind { Other, SectionHeader, KeyValue } kind = Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // value, trimmed, quotes not yet removed
};

// The views in the result point into raw, so parse copies them into strings before the text goes
// away. Blank lines and lines starting with ';' stay Other; a line starting with '#' is a key like
// any other.
Line classify(std::string_view raw) {
    Line line;
    std::string_view s = trim(raw);
    if (s.empty() || s.front() == ';') {
        return line;
    }
    if (s.front() == '[') {
        size_t close = s.find(']');
        // Text after the first ']' is dropped, and a header without ']' takes the rest of the
        // line: "[ A ] x" and "[ A" both give the name A.
        std::string_view name =
            s.substr(1, close == std::string_view::npos ? s.size() - 1 : close - 1);
        line.kind = Line::SectionHeader;
        line.name = trim(name);
        return line;
    }
    // The first '=' splits the line, so "a = b=c" gives the key a and the value b=c. A line
    // without '=' is a key with an empty value.
    size_t eq = s.find('=');
    line.kind = Line::KeyValue;
    if (eq == std::string_view::npos) {
        line.name = s;
    } else {
        line.name = trim(s.substr(0, eq));
        line.value = trim(s.substr(eq + 1));
    }
    return line;
}

std::string_view unquoted(std::string_view v) {
    // The size check keeps a lone quote character from counting as both ends of a pair. Quotes
    // that do not match stay part of the value.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

// Splits text into lines; each view includes its line ending.
template <typename F>
void forEachLine(std::string_view text, F&& f) {
    size_t pos = 0;
    // A last line without '\n' is passed on too, and empty text makes no call. For "a\nb" the
    // calls get "a\n" at 0 and "b" at 2.
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
        f(text.substr(pos, end - pos), pos);
        pos = end;
    }
}

std::string_view withoutEol(std::string_view line) {
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
    }
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// Gives the form of a name used as key in index_. parse and findSection must both use it, or
// sections would not be found.
static std::string lowerName(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        c = lowerAscii(c);
    }
    return lower;
}

// Shared by all ProfileFile objects; being atomic, it loses no count when files are loaded on
// several threads.
static std::atomic<unsigned long long> filesReadCount{0};

unsigned long long ProfileFile::filesRead() {
    return filesReadCount.load();
}

bool ProfileFile::load(const std::string& path) {
    sections_.clear();
    index_.clear();
    // Through the platform: a path outside the Windows code page opens too.
    std::string text;
    if (!readWholeFile(path, text)) {
        return false;
    }
    ++filesReadCount;
    parse(text);
    return true;
}

void ProfileFile::parse(std::string_view text) {
    sections_.clear();
    index_.clear();
    bool inSection = false;
    forEachLine(text, [&](std::string_view raw, size_t) {
        Line line = classify(withoutEol(raw));
        if (line.kind == Line::SectionHeader) {
            // emplace leaves a name that is already there alone, so a repeated section keeps the
            // position of its first occurrence. size() is read before push_back, when it equals
            // the position the new section is about to get.
            index_.emplace(lowerName(line.name), sections_.size());
            sections_.push_back(Section{std::string(line.name), {}});
            inSection = true;
        } else if (line.kind == Line::KeyValue && inSection) {
            // Entries above the first header are dropped. Those under a repeated header go into
            // that later Section, which index_ does not point to.
            sections_.back().entries.push_back(
                Entry{std::string(line.name), std::string(line.value)});
        }
    });
}

// The pointer leads into sections_ and is valid until the next load or parse.
const ProfileFile::Section* ProfileFile::findSection(std::string_view section) const {
    auto it = index_.find(lowerName(section));
    return it == index_.end() ? nullptr : &sections_[it->second];
}

std::string_view ProfileFile::unquote(std::string_view value) {
    return unquoted(value);
}

bool ProfileFile::hasSection(std::string_view section) const {
    return findSection(section) != nullptr;
}

bool ProfileFile::get(std::string_view section, std::string_view key, std::string& out) const {
    const Section* s = findSection(section);
    if (s == nullptr) {
        return false;
    }
    for (const Entry& e : s->entries) {
        if (equalsIgnoreCase(e.key, key)) {
            // out is written only here, so it keeps its former content when the section or key is
            // missing.
            out.assign(unquoted(e.value));
            return true;
        }
    }
    return false;
}

// One pass over the text notes either the range of the key's line or the place for a new one; the
// result is then put together from unchanged pieces of text. Key, section and value are written as
// given, without quoting or escaping.
std::string setProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value, std::string_view newline) {
    std::string_view eol = newline;
    size_t firstNl = text.find('\n');
    // The first line break decides for the whole text; the test for firstNl > 0 protects the look
    // at the character before it.
    if (firstNl != std::string_view::npos) {
        eol = (firstNl > 0 && text[firstNl - 1] == '\r') ? std::string_view("\r\n")
                                                         : std::string_view("\n");
    }

    bool inSection = false;
    bool sectionFound = false;
    size_t insertAt = std::string_view::npos;  // just after the section's last entry line
    size_t replaceFrom = std::string_view::npos, replaceTo = 0;
    std::string_view keyName;
    forEachLine(text, [&](std::string_view raw, size_t pos) {
        // forEachLine cannot stop early, so the lines after the match are passed over. This also
        // leaves later duplicates of the key alone.
        if (replaceFrom != std::string_view::npos) {
            return;
        }
        Line line = classify(withoutEol(raw));
        if (line.kind == Line::SectionHeader) {
            // Only the first section of that name is used, as the reader does.
            inSection = !sectionFound && equalsIgnoreCase(line.name, section);
            if (inSection) {
                sectionFound = true;
                // A section without entries takes the new key right below its header.
                insertAt = pos + raw.size();
            }
        } else if (inSection && line.kind == Line::KeyValue) {
            if (equalsIgnoreCase(line.name, key)) {
                replaceFrom = pos;
                // The range ends before the line ending, so the replaced line keeps its own.
                replaceTo = pos + withoutEol(raw).size();
                keyName = line.name;
            } else {
                // Blank lines and comments do not move this place. In "[A]\nx=1\n\n[B]" it stays
                // at 8, so a new key lands above the blank line and not against the next header.
                insertAt = pos + raw.size();
            }
        }
    });

    std::string result;
    result.reserve(text.size() + section.size() + key.size() + value.size() + 8);
    if (replaceFrom != std::string_view::npos) {
        // Keep the line's indentation and the key's own spelling; only the value changes.
        std::string_view lineText = text.substr(replaceFrom, replaceTo - replaceFrom);
        size_t indent = 0;
        // classify trimmed the line, so the indentation is measured again on the raw text. Blanks
        // around '=' are not kept: "  Key = 1" set to 2 becomes "  Key=2".
        while (indent < lineText.size() && (lineText[indent] == ' ' || lineText[indent] == '\t')) {
            ++indent;
        }
        result.append(text.substr(0, replaceFrom + indent));
        result.append(keyName);
        result.push_back('=');
        result.append(value);
        result.append(text.substr(replaceTo));
        return result;
    }
    if (sectionFound) {
        std::string_view before = text.substr(0, insertAt);
        result.append(before);
        // The line before may be the last of the text and lack a line break; without one the new
        // key would be joined to it.
        if (!before.empty() && before.back() != '\n') {
            result.append(eol);
        }
        result.append(key);
        result.push_back('=');
        result.append(value);
        result.append(eol);
        result.append(text.substr(insertAt));
        return result;
    }
    result.append(text);
    // Empty text gets no break in front: with "\n" as newline it becomes "[S]\nK=V\n".
    if (!text.empty() && text.back() != '\n') {
        result.append(eol);
    }
    result.push_back('[');
    result.append(section);
    result.push_back(']');
    result.append(eol);
    result.append(key);
    result.push_back('=');
    result.append(value);
    result.append(eol);
    return result;
}

}  // namespace platform
