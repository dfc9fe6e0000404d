/*
 * Reads files up to a size limit, and writes them so that the target is not left half written.
 * writePrivateFile fills a temporary file beside the target, flushes it and then moves it into
 * place; if a step fails after that file was created, it is deleted again. The outcome is a
 * PrivateRead or PrivateWrite value, and with Failed the error text is set, for system errors
 * through reason. settingsFolder gives the path of a folder whose last part is created by the
 * first write into it.
 */
#include "platform/private_file.h"

#include <shlobj.h>
#include <windows.h>

#include "platform/secure_random.h"
#include "platform/win32/wide.h"

namespace platform {

namespace {

std::string reason(DWORD code) {
    wchar_t text[256] = {};
    // No arguments are passed for placeholders such as %1 in a message, so they must be left as
    // text.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, 256, nullptr);
    // System messages end with a full stop and a line break; without them the text fits into a
    // longer message.
    while (length > 0 &&
           (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L'.')) {
        text[--length] = L'\0';
    }
    std::string out = toUtf8(text);
    // A code without a message text is reported by its number.
    return out.empty() ? "error " + std::to_string(code) : out;
}

std::wstring temporaryName(const std::wstring& path) {
    unsigned char bytes[8] = {};
    secureRandom(bytes, sizeof bytes);
    static const wchar_t digits[] = L"0123456789abcdef";
    // The name extends the target's full path, so the file is in the same folder and the final
    // move is a rename within one volume.
    std::wstring name = path + L".new-";
    for (unsigned char b : bytes) {
        // The high half comes first: 0x3f adds "3f", and the 8 bytes make 16 digits.
        name += digits[b >> 4];
        name += digits[b & 15];
    }
    return name;
}

}  // namespace

std::string settingsFolder() {
    // Wide: a user name outside the ANSI code page must work.
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                SHGFP_TYPE_CURRENT, path))) {
        return {};
    }
    std::string folder = toUtf8(path);
    // An empty path stays empty; the suffix alone would name a folder at the root of the current
    // drive.
    return folder.empty() ? folder : folder + "\\TaviskMobile";
}

// content is empty unless the result is Read, and error is set only with Failed.
PrivateRead readPrivateFile(const std::string& path, std::size_t maxBytes, std::string& content,
                            std::string& error) {
    content.clear();
    std::wstring wide;
    if (!toWide(path, wide)) {
        error = "the path is not UTF-8";
        return PrivateRead::Failed;
    }
    // Write access is not shared, so opening fails while another program has the file open for
    // writing.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        // A missing folder counts as a missing file, so reading before the first write is not a
        // failure.
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
            return PrivateRead::Missing;
        }
        error = reason(code);
        return PrivateRead::Failed;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        error = reason(GetLastError());
        CloseHandle(file);
        return PrivateRead::Failed;
    }
    // Checked before content is resized, so a huge file does not cost its size in memory.
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        CloseHandle(file);
        return PrivateRead::TooLarge;
    }
    content.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    bool ok = content.empty() ||
              ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &read, nullptr);
    // Read before CloseHandle, which may change the last error.
    DWORD code = GetLastError();
    CloseHandle(file);
    if (!ok) {
        content.clear();
        error = reason(code);
        return PrivateRead::Failed;
    }
    // ReadFile may deliver fewer bytes than asked for; the unused rest is cut off.
    content.resize(read);
    return PrivateRead::Read;
}

PrivateWrite writePrivateFile(const std::string& path, std::string_view content, bool replace,
                              std::string& error) {
    std::wstring wide;
    if (!toWide(path, wide)) {
        error = "the path is not UTF-8";
        return PrivateWrite::Failed;
    }
    // The folders above, from the top; the ones there already stay as they are.
    for (std::size_t at = wide.find_first_of(L"\\/", 0); at != std::wstring::npos;
         at = wide.find_first_of(L"\\/", at + 1)) {
        // Skips the separators that end no folder name. Results are ignored because an existing
        // folder reports an error too; one that is really missing makes CreateFileW below fail.
        if (at > 0 && wide[at - 1] != L':' && wide[at - 1] != L'\\') {
            CreateDirectoryW(wide.substr(0, at).c_str(), nullptr);
        }
    }
    const std::wstring temporary = temporaryName(wide);
    // The application-data folder's permissions are inherited: the user's alone.
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // CREATE_NEW also fails when the temporary name is taken, so a file of that name is not
    // overwritten.
    if (file == INVALID_HANDLE_VALUE) {
        error = reason(GetLastError());
        return PrivateWrite::Failed;
    }
    DWORD written = 0;
    // Flushing before the move keeps the target's name from pointing to content that has not
    // reached the disk.
    bool ok =
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
        written == content.size() && FlushFileBuffers(file);
    DWORD code = GetLastError();
    CloseHandle(file);
    if (!ok) {
        DeleteFileW(temporary.c_str());
        error = reason(code);
        return PrivateWrite::Failed;
    }
    // Without MOVEFILE_REPLACE_EXISTING the move fails where a file is there first.
    DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(temporary.c_str(), wide.c_str(), flags)) {
        code = GetLastError();
        DeleteFileW(temporary.c_str());
        // Exists is a result of its own only when replacing was not asked for; the file already
        // there is left unchanged.
        if (!replace && (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)) {
            return PrivateWrite::Exists;
        }
        error = reason(code);
        return PrivateWrite::Failed;
    }
    return PrivateWrite::Written;
}

}  // namespace platform
