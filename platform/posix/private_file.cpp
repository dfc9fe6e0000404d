/*
 * Reads and writes small files that belong to the user alone. A read checks the opened file itself
 * before taking its content. A write fills and syncs a randomly named file in the same folder and
 * only then gives it the final name, so the two steps must stay in this order. Each way out of a
 * write that does not rename the temporary file removes it.
 */
#include "platform/private_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/secure_random.h"

namespace platform {

namespace {

std::string reason(int code) {
    return std::strerror(code);
}

// A name beside `path` that no other writer picks.
std::string temporaryName(const std::string& path) {
    unsigned char bytes[8] = {};
    secureRandom(bytes, sizeof bytes);
    static const char digits[] = "0123456789abcdef";
    std::string name = path + ".new-";
    for (unsigned char b : bytes) {
        // Two hex digits for each byte, high half first: 0x3f adds 3f, so eight bytes give sixteen
        // digits.
        name += digits[b >> 4];
        name += digits[b & 15];
    }
    return name;
}

bool writeAll(int fd, std::string_view content) {
    // write may take only a part: of 100 bytes with 60 taken, the last 40 go round again. A result
    // of 0 counts as failure, so the loop cannot spin.
    while (!content.empty()) {
        ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::string settingsFolder() {
    std::string base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative path is ignored and the default under HOME is used.
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            return {};
        }
        base = std::string(home) + "/.config";
    }
    if (base.back() != '/') {
        base += '/';
    }
    return base + "TaviskMobile";
}

PrivateRead readPrivateFile(const std::string& path, std::size_t maxBytes, std::string& content,
                            std::string& error) {
    content.clear();
    // O_NOFOLLOW refuses a symbolic link as the last component, and O_NONBLOCK keeps the open from
    // hanging on a pipe that has no writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) {
            return PrivateRead::Missing;
        }
        error = reason(errno);
        return errno == ELOOP ? PrivateRead::OpenToOthers : PrivateRead::Failed;
    }
    struct stat info {};
    // Asks the descriptor, not the path, so the file checked is the file read even if the path is
    // replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        error = reason(errno);
        ::close(fd);
        return PrivateRead::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        error = "not a file";
        return PrivateRead::Failed;
    }
    // Another user's file, or one that others may read, holds no secret any more.
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        ::close(fd);
        // Mode 0640 leaves 040 under the mask and is refused; 0600 leaves 0 and passes.
        return PrivateRead::OpenToOthers;
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        ::close(fd);
        return PrivateRead::TooLarge;
    }
    char buffer[512];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = reason(errno);
            ::close(fd);
            content.clear();
            return PrivateRead::Failed;
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
        // Checked again on the bytes read, because the file may have grown since fstat. Exactly
        // maxBytes is still accepted.
        if (content.size() > maxBytes) {
            ::close(fd);
            content.clear();
            return PrivateRead::TooLarge;
        }
    }
    ::close(fd);
    return PrivateRead::Read;
}

PrivateWrite writePrivateFile(const std::string& path, std::string_view content, bool replace,
                              std::string& error) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            error = ec.message();
            return PrivateWrite::Failed;
        }
    }
    const std::string temporary = temporaryName(path);
    // O_EXCL makes the open fail when the name is taken, so the content cannot land in a file
    // someone else made.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = reason(errno);
        return PrivateWrite::Failed;
    }
    // Whatever the umask: the user's alone.
    bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, content) && ::fsync(fd) == 0;
    // Kept now, since close and unlink below may change errno.
    int saved = errno;
    // close can report a late write error; its code is used only when nothing failed before it.
    if (::close(fd) != 0 && written) {
        written = false;
        saved = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        error = reason(saved);
        return PrivateWrite::Failed;
    }
    // link() puts the whole file in place only where there is none; rename() over any.
    int result = replace ? ::rename(temporary.c_str(), path.c_str())
                         : ::link(temporary.c_str(), path.c_str());
    saved = errno;
    // After link the file has two names and the temporary one must go; after a successful rename
    // that name no longer exists.
    if (!replace || result != 0) {
        ::unlink(temporary.c_str());
    }
    if (result != 0) {
        if (!replace && saved == EEXIST) {
            return PrivateWrite::Exists;
        }
        error = reason(saved);
        return PrivateWrite::Failed;
    }
    return PrivateWrite::Written;
}

}  // namespace platform
