// Writing flight plan files: names, XML text and lines, a write that never leaves a partial file.
#include "nav/plan_file.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gauge/log.h"
#include "nav/geo.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/library.h"
#include "textutil/markup.h"

namespace nav {

namespace {

constexpr const char* kFallbackPlanFolder = "Prepar3D v3 Files";

bool isReservedCharacter(unsigned char c) {
    // The control character test comes first and also catches NUL, which strchr would otherwise
    // find as the end of its list. Bytes from 0x80 up pass, so UTF-8 names are accepted.
    return c < 0x20 || std::strchr("<>:\"/\\|?*", c) != nullptr;
}

bool isDeviceName(const char* name) {
    // The part before the first dot, trailing blanks ignored, names a device on Windows.
    size_t length = std::strcspn(name, ".");
    while (length > 0 && name[length - 1] == ' ') {
        --length;
    }
    char base[8] = {};
    // The longest name in the list has seven characters, so a longer base cannot match; the zeroed
    // buffer keeps a shorter one terminated.
    if (length == 0 || length >= sizeof base) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        base[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    }
    static constexpr const char* kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : kDevices) {
        if (std::strcmp(base, device) == 0) {
            return true;
        }
    }
    // COM and LPT count only with exactly one digit: "com1.old" is a device name, "COM10" is not.
    return length == 4 &&
           (std::strncmp(base, "COM", 3) == 0 || std::strncmp(base, "LPT", 3) == 0) &&
           base[3] >= '0' && base[3] <= '9';
}

}  // namespace

void appendLine(std::string& out, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    // The formatted text must fit in 1023 characters including its newline; anything beyond is
    // cut.
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) {
        return;
    }
    for (const char* c = line; *c != '\0'; ++c) {
        // The CR is added here, so formats should carry a bare "\n" and the file has to be written
        // in binary mode, as openForWriting() does.
        if (*c == '\n') {
            out += "\r\n";
        } else {
            out += *c;
        }
    }
}

const char* waypointType(char kind) {
    switch (kind) {
        case 'A':
            return "Airport";
        case 'V':
            return "VOR";
        case 'N':
            return "NDB";
        default:
            return "Intersection";
    }
}

bool isValidPlanFileName(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    for (const char* c = name; *c != '\0'; ++c) {
        if (isReservedCharacter(static_cast<unsigned char>(*c))) {
            return false;
        }
    }
    if (std::strstr(name, "..") != nullptr) {
        return false;
    }
    // The empty name was turned away at the start, so there is a last character to read.
    char last = name[std::strlen(name) - 1];
    if (last == '.' || last == ' ') {
        return false;
    }
    return !isDeviceName(name);
}

std::string defaultPlanFileName(const char* departure, const char* arrival) {
    // The fixed start keeps the name from being empty, which back() below relies on, and from
    // matching a device name.
    std::string name = "TAVISK-";
    name += departure != nullptr ? departure : "";
    name += " to ";
    name += arrival != nullptr ? arrival : "";
    for (char& c : name) {
        if (isReservedCharacter(static_cast<unsigned char>(c))) {
            c = '-';
        }
    }
    // Going left to right, each change is seen by the next step, so no pair of dots remains: "..."
    // becomes ".-.".
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] == '.' && name[i - 1] == '.') {
            name[i] = '-';
        }
    }
    // Also covers a missing arrival, where the name ends in the blank after "to": "TAVISK-KSEA to
    // -".
    if (name.back() == '.' || name.back() == ' ') {
        name.back() = '-';
    }
    return name;
}

std::string xmlEscaped(const char* text) {
    std::string out;
    textutil::appendMarkupEscaped(out, text != nullptr ? text : "", true);
    return out;
}

bool writeFileReplacing(const std::string& target, const std::string& text) {
    if (!platform::createParentFolders(target)) {
        return false;
    }
    std::string temporary = target + ".tmp";
    std::FILE* file = platform::openForWriting(temporary);
    if (file == nullptr) {
        return false;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The call stands before "&& written" so that it runs even after an earlier failure; for
    // fclose this is what releases the file.
    written = std::fflush(file) == 0 && written;
    written = std::ferror(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (written) {
        // The target is touched only here, after a complete write and a successful close, so an
        // earlier failure leaves the old file as it was.
        written = platform::replaceFile(temporary, target);
    }
    if (!written) {
        platform::removeFile(temporary);
    }
    return written;
}

const char* planFolderName() {
    // Looked up once per module lifetime; an empty result is looked up again next time.
    static char planFolder[260] = "";
    // Only a successful lookup fills the buffer. The fallback is not stored, so a call that
    // returned it is followed by a new lookup next time.
    if (planFolder[0] != '\0') {
        return planFolder;
    }
    logLine("Reading flight path from language.dll");
    platform::LibraryHandle language = platform::openResourceLibrary("Language.dll");
    if (language == nullptr) {
        return kFallbackPlanFolder;
    }
    // The second string is asked for only when the first gives nothing.
    if (!platform::libraryString(language, 36893, planFolder, sizeof planFolder) &&
        !platform::libraryString(language, 36864, planFolder, sizeof planFolder)) {
        // Empties the buffer so that the next call does not take leftovers of a failed lookup for
        // a stored name.
        planFolder[0] = '\0';
        platform::closeLibrary(language);
        return kFallbackPlanFolder;
    }
    logLine("Successful... %s", planFolder);
    platform::closeLibrary(language);
    return planFolder;
}

}  // namespace nav
