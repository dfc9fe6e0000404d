// Loading a shared library by path: dlopen on POSIX, LoadLibrary on Windows.
#pragma once

#include <cstddef>

namespace platform {

using LibraryHandle = void*;

// Null on failure, with the reason in `error` (always terminated, cut to errorSize).
LibraryHandle openLibrary(const char* path, char* error, std::size_t errorSize);

// Address of an exported symbol, or null.
void* librarySymbol(LibraryHandle library, const char* name);

void closeLibrary(LibraryHandle library);

// A resource-only library such as the simulator's "Language.dll", found by the normal library
// search and mapped as data (no code of it runs). Null where there is none (always on POSIX).
LibraryHandle openResourceLibrary(const char* name);

// String resource `id` of such a library into `out` as UTF-8 (terminated, cut to `size` between
// characters); false when empty.
bool libraryString(LibraryHandle library, unsigned id, char* out, std::size_t size);

}  // namespace platform
