/*
 * Loads shared libraries and looks up their symbols through the dl functions, while the resource
 * library calls give fixed empty answers. Lookup and closing accept the null handle of a failed
 * load.
 */
#include "platform/library.h"

#include <dlfcn.h>

#include <cstdio>

namespace platform {

LibraryHandle openLibrary(const char* path, char* error, std::size_t errorSize) {
    // RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL keeps
    // the symbols from libraries loaded later.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr && error != nullptr && errorSize > 0) {
        const char* reason = dlerror();
        std::snprintf(error, errorSize, "%s", reason != nullptr ? reason : "cannot load");
    }
    return handle;
}

void* librarySymbol(LibraryHandle library, const char* name) {
    return library != nullptr ? dlsym(library, name) : nullptr;
}

void closeLibrary(LibraryHandle library) {
    if (library != nullptr) {
        dlclose(library);
    }
}

// Simulators' resource libraries exist only on Windows.
LibraryHandle openResourceLibrary(const char*) {
    return nullptr;
}

bool libraryString(LibraryHandle, unsigned, char* out, std::size_t size) {
    if (out != nullptr && size > 0) {
        out[0] = '\0';
    }
    return false;
}

}  // namespace platform
