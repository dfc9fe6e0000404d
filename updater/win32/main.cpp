// TaviskMobilePanelUpdater.exe: the Win32 dialog, or the command-line mode with arguments.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/wide.h"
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
        // Our texts are UTF-8 (a folder may be named in any alphabet).
        SetConsoleOutputCP(CP_UTF8);
    }
}

// The arguments as UTF-8, from the wide command line: argv holds them in the Windows code
// page, which cannot name every folder.
std::vector<std::string> arguments() {
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return args;
    }
    for (int i = 1; i < count; ++i) {
        args.push_back(platform::toUtf8(wide[i]));
    }
    LocalFree(wide);
    return args;
}

// The listing the setup program reads goes out in UTF-16 with its mark, which the setup's
// program runner recognises; any other output, and this one on a console, stays UTF-8.
void writeOutput(const std::string& text, bool forTheSetup) {
    std::fflush(stdout);
    DWORD mode = 0;
    const bool console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
    if (!forTheSetup || console || text.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return;
    }
    std::string lines;
    for (char c : text) {
        lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    std::wstring wide;
    if (!platform::toWide(lines, wide)) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return;
    }
    // Binary: the text mode would put a CR before every byte 0x0A of the UTF-16.
    _setmode(_fileno(stdout), _O_BINARY);
    const wchar_t mark = 0xFEFF;
    std::fwrite(&mark, sizeof mark, 1, stdout);
    std::fwrite(wide.data(), sizeof(wchar_t), wide.size(), stdout);
}

}  // namespace

int main() {
    std::vector<std::string> args = arguments();
    std::optional<std::string> simulatorFolder = updater::dialogFolderArgument(args);
    if (!args.empty() && !simulatorFolder) {
        attachParentConsole();
        std::string out;
        int status = updater::runCommandLine(args, out, stderr);
        writeOutput(out, std::find(args.begin(), args.end(), "--simulators") != args.end());
        std::fflush(stdout);
        return status;
    }
    updater::Win32Host host(GetModuleHandleW(nullptr));
    updater::CTaviskMobilePanelUpdaterApp app(host, simulatorFolder);
    return app.run();
}
