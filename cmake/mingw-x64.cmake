# 64-bit Windows: the same sources as Windows programs whose tests run under wine64 on any
# x86-64 host.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TAVISK_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
