// Paths of this build that the suites read: the source tree and the programs they start. CMake
// writes them into a source of their own (cmake/build_paths.cmake, library tavisk_build_paths)
// rather than onto every source's command line, so that the suites' objects are the same in
// every clone and the compiler cache serves them.
#pragma once

#include <string>

namespace buildpaths {

extern const char* const sourceDir;
extern const char* const cduProgram;      // tavisk-cdu
extern const char* const gaugeLibrary;    // the gauge library the simulator loads
extern const char* const updaterProgram;  // the panel updater; empty where the build has none

// A path below the source tree, e.g. inSource("sim/data").
inline std::string inSource(const char* relative) {
    return std::string(sourceDir) + "/" + relative;
}

}  // namespace buildpaths
