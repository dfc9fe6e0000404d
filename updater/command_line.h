// The updater without a window: --list and --add, for scripted installs and tests.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace updater {

// The one form that opens the dialog rather than a command: --sim-folder DIR alone (the setup
// program starts the updater so, on the simulator it installed to). DIR, or none.
std::optional<std::string> dialogFolderArgument(const std::vector<std::string>& args);

// args without the program name. Returns the exit status: 0 on success, 1 when no simulator
// folder is known or it does not exist, the aircraft is not found or a section failed, 2 for a
// usage error. The log's progress lines go to err.
int runCommandLine(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);
// The same with the output kept in `out` (UTF-8), for a caller that writes it in another form.
int runCommandLine(const std::vector<std::string>& args, std::string& out, std::FILE* err);

}  // namespace updater
