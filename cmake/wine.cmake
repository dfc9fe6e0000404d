# Tests of a Windows cross build are Windows programs: CTest runs each one under Wine, in a
# prefix inside the build tree that every test run creates afresh and stops at its end.
# Included before any target exists, so every executable gets the emulator.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(TAVISK_WINE_ARCH win64)
    find_program(TAVISK_WINE NAMES wine64 HINTS /usr/lib/wine /usr/lib64/wine)
else()
    set(TAVISK_WINE_ARCH win32)
    find_program(TAVISK_WINE NAMES wine HINTS /usr/lib/wine /usr/lib32/wine)
endif()
if(NOT TAVISK_WINE)
    message(WARNING "No Wine loader for ${TAVISK_WINE_ARCH}: the tests are built but cannot run "
                    "(apt install wine wine64, and wine32:i386 for 32-bit programs)")
    set(TAVISK_WINE wine-not-found)
endif()

set(TAVISK_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(TAVISK_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
file(WRITE ${TAVISK_WINE_RUN}
     "#!/bin/sh\nexec sh \"${CMAKE_SOURCE_DIR}/scripts/wine-run.sh\" \"${TAVISK_WINE}\" "
     "${TAVISK_WINE_ARCH} \"${TAVISK_WINE_PREFIX}\" \"$@\"\n")
file(CHMOD ${TAVISK_WINE_RUN} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVISK_WINE_RUN})

# ctest reads this file from the top of the build tree: the prefix is made before the first
# test and its server stopped after the last one.
file(WRITE ${CMAKE_BINARY_DIR}/CTestCustom.cmake
     "set(CTEST_CUSTOM_PRE_TEST \"\\\"${TAVISK_WINE_RUN}\\\" --start\")\n"
     "set(CTEST_CUSTOM_POST_TEST \"\\\"${TAVISK_WINE_RUN}\\\" --stop\")\n")

# GoogleTest built from Debian's source package with the cross compiler, without our warning
# flags (its own code is not ours to fix). find_package(GTest) in the suites finds these targets
# through a config file of our own.
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(TAVISK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
add_subdirectory(${CMAKE_SOURCE_DIR}/cmake/googletest ${CMAKE_BINARY_DIR}/googletest-cross)
set(GTest_DIR ${CMAKE_SOURCE_DIR}/cmake/googletest CACHE PATH "" FORCE)
