# 32-bit Windows, the real target: the simulators are 32-bit programs.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TAVISK_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
