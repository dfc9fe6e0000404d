# 32-bit Windows, the real target: the simulators are 32-bit programs.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TAVISK_MINGW_TRIPLET i686-w64-mingw32)
# Floating point in SSE2 rather than x87: every processor that runs the simulators has it, results
# no longer depend on where the compiler spills an 80-bit register (they are the 64-bit build's),
# and the suites run faster where x87 is emulated. The simulator calls the gauges on a stack
# aligned to 4 bytes only: functions that keep SSE values on the stack align it themselves.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
