// The updater without a window: --list and --add, for scripted installs and tests.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace updater {

// args without the program name. Returns the exit status: 0 on success, 1 when no simulator
// folder is known or it does not exist, the aircraft is not found or a section failed, 2 for a
// usage error. The log's progress lines go to err.
int runCommandLine(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace updater
