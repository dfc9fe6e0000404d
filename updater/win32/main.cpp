// TaviskMobilePanelUpdater.exe: the Win32 dialog, or the command-line mode with arguments.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "updater/command_line.h"
#include "updater/panel_updater_app.h"
#include "updater/win32/win32_host.h"

namespace {

// A GUI program has no console: borrow the caller's when its output is not redirected.
void attachParentConsole() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE) {
        return;
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::string> simulatorFolder = updater::dialogFolderArgument(args);
    if (!args.empty() && !simulatorFolder) {
        attachParentConsole();
        int status = updater::runCommandLine(args, stdout, stderr);
        std::fflush(stdout);
        return status;
    }
    updater::Win32Host host(GetModuleHandleA(nullptr));
    updater::CTaviskMobilePanelUpdaterApp app(host, simulatorFolder);
    return app.run();
}
