/*
 * Loads libraries, either to run their code or only for their resources, and reads symbols and
 * texts from them. librarySymbol, libraryString and closeLibrary accept a null handle, so the
 * result of a failed load can be passed on to them.
 */
#include "platform/library.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/win32/wide.h"

namespace platform {

LibraryHandle openLibrary(const char* path, char* error, std::size_t errorSize) {
    HMODULE module = LoadLibraryA(path);
    if (module == nullptr && error != nullptr && errorSize > 0) {
        std::snprintf(error, errorSize, "LoadLibrary failed with error %lu",
                      static_cast<unsigned long>(GetLastError()));
    }
    return reinterpret_cast<LibraryHandle>(module);
}

void* librarySymbol(LibraryHandle library, const char* name) {
    if (library == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void closeLibrary(LibraryHandle library) {
    if (library != nullptr) {
        FreeLibrary(static_cast<HMODULE>(library));
    }
}

LibraryHandle openResourceLibrary(const char* name) {
    // Loaded as data, the library does not run its DllMain, and it may be built for another
    // processor type than the program.
    return reinterpret_cast<LibraryHandle>(
        LoadLibraryExA(name, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

bool libraryString(LibraryHandle library, unsigned id, char* out, std::size_t size) {
    if (library == nullptr || out == nullptr || size == 0) {
        return false;
    }
    out[0] = '\0';
    // Wide, then UTF-8: the text may name a folder, and paths are UTF-8 (platform/files.h).
    wchar_t text[1024] = {};
    if (LoadStringW(static_cast<HMODULE>(library), id, text, sizeof text / sizeof text[0]) <= 0) {
        return false;
    }
    std::string utf8 = toUtf8(text);
    size_t length = utf8.size() < size ? utf8.size() : size - 1;
    // Cut between characters, never inside one.
    while (length > 0 && length < utf8.size() && (utf8[length] & 0xC0) == 0x80) {
        --length;
    }
    std::memcpy(out, utf8.data(), length);
    out[length] = '\0';
    // Also false when not even the first character fits; out is then an empty string.
    return length > 0;
}

}  // namespace platform
