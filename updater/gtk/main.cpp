// TaviskMobilePanelUpdater on Linux: the GTK dialog, or the command-line mode with arguments.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "updater/command_line.h"
#include "updater/gtk/gtk_host.h"
#include "updater/panel_updater_app.h"

// Chooses between the command line and the dialog. Arguments from which dialogFolderArgument gets
// no folder go to runCommandLine, whose return value becomes the exit code; no arguments at all,
// or a folder, open the dialog.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::string> simulatorFolder = updater::dialogFolderArgument(args);
    if (!args.empty() && !simulatorFolder) {
        return updater::runCommandLine(args, stdout, stderr);
    }
    updater::GtkHost host(&argc, &argv);
    if (!host.initialise()) {
        std::fprintf(stderr,
                     "TaviskMobilePanelUpdater: no display; run it in a desktop session or use "
                     "--list / --add\n");
        return 1;
    }
    // Declared after the host it is built on, so it is destroyed first.
    updater::CTaviskMobilePanelUpdaterApp app(host, simulatorFolder);
    return app.run();
}
