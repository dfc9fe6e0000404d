# Paths of this build that the suites, the fuzz targets and the benchmarks read: the source tree
# and the programs they start. One small generated source holds them (tests/support/build_paths.h
# declares them) rather than definitions on every source's command line: every other object is
# then the same in every clone, and the compiler cache serves a second clone from the first.
set(updater_program "")
if(TARGET TaviskMobilePanelUpdater)
    set(updater_program "$<TARGET_FILE:TaviskMobilePanelUpdater>")
endif()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/generated/build_paths.cpp CONTENT
"// Written by CMake: the paths of this build.
namespace buildpaths {
extern const char* const sourceDir;
extern const char* const cduProgram;
extern const char* const gaugeLibrary;
extern const char* const updaterProgram;
const char* const sourceDir = \"${CMAKE_SOURCE_DIR}\";
const char* const cduProgram = \"$<TARGET_FILE:tavisk-cdu>\";
const char* const gaugeLibrary = \"$<TARGET_FILE:TaviskMobile>\";
const char* const updaterProgram = \"${updater_program}\";
}  // namespace buildpaths
")
add_library(tavisk_build_paths STATIC ${CMAKE_BINARY_DIR}/generated/build_paths.cpp)
