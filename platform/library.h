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

}  // namespace platform
