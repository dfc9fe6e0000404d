/*
 * Answers registry reads from an INI file, where root and key path form the section and the value
 * name is the key. The file is loaded anew for each lookup, so an edit shows at the next call.
 * When a read returns false, the caller's output is unchanged.
 */
#include "platform/registry.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix/xdg.h"
#include "platform/profile.h"

namespace platform {

namespace {

std::string registryFilePath() {
    // A non-empty variable replaces the whole path, file name included.
    const char* explicitPath = std::getenv("TAVISK_REGISTRY_FILE");
    if (explicitPath != nullptr && explicitPath[0] != '\0') {
        return explicitPath;
    }
    std::string base = posix::xdgFolder("XDG_CONFIG_HOME", ".config");
    if (base.empty()) {
        return {};
    }
    return base + "/TaviskMobile/registry.ini";
}

bool readValue(RegistryRoot root, const char* keyPath, const char* valueName, std::string& out) {
    if (keyPath == nullptr || valueName == nullptr) {
        return false;
    }
    std::string path = registryFilePath();
    ProfileFile file;
    if (path.empty() || !file.load(path)) {
        return false;
    }
    // CurrentUser with key path Software\Foo looks in the section HKEY_CURRENT_USER\Software\Foo.
    std::string section =
        root == RegistryRoot::CurrentUser ? "HKEY_CURRENT_USER\\" : "HKEY_LOCAL_MACHINE\\";
    section += keyPath;
    return file.get(section, valueName, out);
}

}  // namespace

bool readRegistryDword(RegistryRoot root, const char* keyPath, const char* valueName,
                       uint32_t& out) {
    std::string text;
    if (!readValue(root, keyPath, valueName, text)) {
        return false;
    }
    // Decimal, 0x-hex, or the export form dword:0000001f.
    int base = 10;
    const char* digits = text.c_str();
    // Both 0x1F and dword:0000001f give 31. A bare prefix is too short for either branch and then
    // fails as a decimal number.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        digits += 2;
    } else if (text.size() > 6 && equalsIgnoreCase(std::string_view(text).substr(0, 6), "dword:")) {
        base = 16;
        digits += 6;
    }
    // strtoull would skip a leading blank and take a sign, turning -1 into a huge value, so these
    // are refused first.
    if (*digits == '\0' || *digits == '-' || *digits == '+' || *digits == ' ') {
        return false;
    }
    char* end = nullptr;
    unsigned long long value = std::strtoull(digits, &end, base);
    // The whole text must be digits and fit 32 bits: 12ab stops at the a, 4294967295 passes and
    // 4294967296 does not.
    if (end == digits || *end != '\0' || value > 0xFFFFFFFFull) {
        return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

bool readRegistryString(RegistryRoot root, const char* keyPath, const char* valueName, char* out,
                        size_t outSize) {
    std::string text;
    if (out == nullptr || outSize == 0 || !readValue(root, keyPath, valueName, text)) {
        return false;
    }
    // Like the Windows call, a value that does not fit is an error, not a cut text.
    if (text.size() >= outSize) {
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace platform
