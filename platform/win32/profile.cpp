#include "platform/profile.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/win32/wide.h"

namespace platform {

namespace {

// Our texts are UTF-8; a text that is not (a section name from a simulator's file, in its
// 8-bit code page) is taken in the Windows code page, as the ANSI functions took it.
std::wstring widen(const char* text) {
    std::wstring wide;
    if (text == nullptr || toWide(text, wide)) {
        return wide;
    }
    int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length > 1) {
        wide.resize(static_cast<size_t>(length));
        MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
        wide.pop_back();
    }
    return wide;
}

bool isAscii(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        if (static_cast<unsigned char>(*c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Windows writes a profile file in the code page it finds it in: a file without the UTF-16
// mark keeps only what the Windows code page can say. A text beyond it (a folder named in
// another alphabet) needs the file in UTF-16, which the profile functions read and keep.
bool holdUtf16(const std::wstring& path) {
    std::string bytes;
    if (!readWholeFile(toUtf8(path.c_str()), bytes)) {
        bytes.clear();  // a new file
    } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
               static_cast<unsigned char>(bytes[1]) == 0xFE) {
        return true;
    }
    std::wstring text;
    if (!bytes.empty()) {
        int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                         nullptr, 0);
        if (length <= 0) {
            return false;
        }
        text.resize(static_cast<size_t>(length));
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                            length);
    }
    const std::wstring temporary = path + L".new";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const wchar_t mark = 0xFEFF;
    DWORD written = 0;
    bool ok = WriteFile(file, &mark, sizeof mark, &written, nullptr) != 0 && written == sizeof mark;
    const DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (ok && size > 0) {
        ok = WriteFile(file, text.data(), size, &written, nullptr) != 0 && written == size;
    }
    ok = CloseHandle(file) != 0 && ok;
    if (!ok || MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

size_t readProfileString(const char* path, const char* section, const char* key,
                         const char* defaultValue, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) {
        return 0;
    }
    out[0] = '\0';
    if (path == nullptr || section == nullptr || key == nullptr) {
        return 0;
    }
    // Wide, then UTF-8: the value may name a folder outside the Windows code page.
    std::vector<wchar_t> value(outSize + 1, L'\0');
    GetPrivateProfileStringW(widen(section).c_str(), widen(key).c_str(),
                             defaultValue != nullptr ? widen(defaultValue).c_str() : L"",
                             value.data(), static_cast<DWORD>(outSize), widen(path).c_str());
    std::string utf8 = toUtf8(value.data());
    size_t length = utf8.size() < outSize ? utf8.size() : outSize - 1;
    // Cut between characters, never inside one.
    while (length > 0 && length < utf8.size() && (utf8[length] & 0xC0) == 0x80) {
        --length;
    }
    std::memcpy(out, utf8.data(), length);
    out[length] = '\0';
    return length;
}

bool writeProfileString(const char* path, const char* section, const char* key, const char* value) {
    if (path == nullptr || section == nullptr || key == nullptr || value == nullptr) {
        return false;
    }
    const std::wstring widePath = widen(path);
    // A read-only file is not written, whoever runs us (an administrator may otherwise get the
    // write through where a user could not).
    DWORD attributes = GetFileAttributesW(widePath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return false;
    }
    const std::wstring wideValue = widen(value);
    if (!(isAscii(section) && isAscii(key) && isAscii(value)) && !holdUtf16(widePath)) {
        return false;
    }
    if (WritePrivateProfileStringW(widen(section).c_str(), widen(key).c_str(), wideValue.c_str(),
                                   widePath.c_str()) == FALSE) {
        return false;
    }
    // Said written only when it reads back as given (trimmed, one pair of quotes off, as a
    // read gives it).
    std::wstring expected = wideValue;
    const size_t first = expected.find_first_not_of(L" \t");
    const size_t last = expected.find_last_not_of(L" \t");
    expected = first == std::wstring::npos ? L"" : expected.substr(first, last - first + 1);
    if (expected.size() >= 2 && expected.front() == expected.back() &&
        (expected.front() == L'"' || expected.front() == L'\'')) {
        expected = expected.substr(1, expected.size() - 2);
    }
    std::vector<wchar_t> back(expected.size() + 2, L'\0');
    GetPrivateProfileStringW(widen(section).c_str(), widen(key).c_str(), L"\x01", back.data(),
                             static_cast<DWORD>(back.size()), widePath.c_str());
    return expected == back.data();
}

}  // namespace platform
