// Small files that hold a secret of the user (the web CDU's pairing key): kept in the program's
// settings folder, readable by the user alone, and replaced in one step so that no reader ever
// sees half a file. POSIX: mode 0600, checked when read; Windows: the user's application data,
// which only that user (and the administrators) can open.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The program's settings folder, UTF-8: Windows CSIDL_APPDATA\TaviskMobile, POSIX
// $XDG_CONFIG_HOME/TaviskMobile (default ~/.config/TaviskMobile). Not created here. Empty when
// the user's folder cannot be determined.
std::string settingsFolder();

enum class PrivateRead {
    Read,          // `content` holds the file
    Missing,       // there is no such file
    OpenToOthers,  // other users may read it (POSIX), or it is not the user's own: not read
    TooLarge,      // longer than asked for: not read
    Failed,        // it cannot be read; `error` says why
};

// Reads a file of at most `maxBytes` that only the user may read.
PrivateRead readPrivateFile(const std::string& path, std::size_t maxBytes, std::string& content,
                            std::string& error);

enum class PrivateWrite {
    Written,
    Exists,  // `replace` was false and a file was there first: it is left as it is
    Failed,  // nothing changed at `path`; `error` says why
};

// Writes `content` to a new file beside `path` that only the user may read, then puts it at
// `path` in one step: over the file there when `replace`, else only where there is none. The
// folder is created when missing.
PrivateWrite writePrivateFile(const std::string& path, std::string_view content, bool replace,
                              std::string& error);

}  // namespace platform
