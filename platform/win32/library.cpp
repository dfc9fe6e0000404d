#include "platform/library.h"

#include <windows.h>

#include <cstdio>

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
    return reinterpret_cast<LibraryHandle>(
        LoadLibraryExA(name, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

bool libraryString(LibraryHandle library, unsigned id, char* out, std::size_t size) {
    if (library == nullptr || out == nullptr || size == 0) {
        return false;
    }
    out[0] = '\0';
    int length = LoadStringA(static_cast<HMODULE>(library), id, out, static_cast<int>(size));
    return length > 0;
}

}  // namespace platform
