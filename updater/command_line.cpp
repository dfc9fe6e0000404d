/*
 * Runs one updater command from an argument list and turns its outcome into an exit status. The
 * arguments are parsed and checked in full first, so a usage error ends the run before a simulator
 * folder is looked at. --version and --simulators answer at once, while --list and --add first
 * settle the folder and fill an aircraft library by scanning it. Results are collected in a
 * string; complaints and the scan's progress lines go to the error stream, through a log sink that
 * is set for the length of the run.
 */
#include "updater/command_line.h"

#include <optional>

#include "platform/files.h"
#include "platform/profile.h"
#include "tavisk_version.h"
#include "updater/library.h"
#include "updater/log.h"
#include "updater/panel_update.h"
#include "updater/simulator.h"

namespace updater {

namespace {

constexpr const char* kUsage =
    "usage: TaviskMobilePanelUpdater                 open the dialog\n"
    "       TaviskMobilePanelUpdater --sim-folder DIR  open the dialog on the simulator in DIR\n"
    "       TaviskMobilePanelUpdater --list [--sim-folder DIR]\n"
    "       TaviskMobilePanelUpdater --add --manufacturer M --model T --variation V\n"
    "                                --look airbus|boeing [--sim-folder DIR]\n"
    "       TaviskMobilePanelUpdater --simulators [--sim-folder DIR]\n"
    "       TaviskMobilePanelUpdater --version\n";

// An optional keeps "not given" apart from "given but empty": --sim-folder "" is a present value,
// so simulatorFolder() is not asked for a default.
struct Options {
    bool list = false;
    bool add = false;
    bool simulators = false;
    bool version = false;
    std::optional<std::string> simFolder, manufacturer, model, variation, look;
};

// Flags are handled and skipped at the top of the loop; what remains must be an option with a
// value, and target points at the field that will receive it. A repeated option keeps its last
// value, and a repeated flag counts once.
bool parse(const std::vector<std::string>& args, Options& o, std::FILE* err) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--list") {
            o.list = true;
            continue;
        }
        if (a == "--add") {
            o.add = true;
            continue;
        }
        if (a == "--simulators") {
            o.simulators = true;
            continue;
        }
        if (a == "--version") {
            o.version = true;
            continue;
        }
        std::optional<std::string>* target = nullptr;
        if (a == "--sim-folder") {
            target = &o.simFolder;
        } else if (a == "--manufacturer") {
            target = &o.manufacturer;
        } else if (a == "--model") {
            target = &o.model;
        } else if (a == "--variation") {
            target = &o.variation;
        } else if (a == "--look") {
            target = &o.look;
        }
        if (target == nullptr) {
            std::fprintf(err, "unknown argument: %s\n", a.c_str());
            return false;
        }
        // The check comes before the ++i below, which takes the next argument as the value
        // whatever it looks like and keeps the loop from reading it as an option.
        if (i + 1 >= args.size()) {
            std::fprintf(err, "%s needs a value\n", a.c_str());
            return false;
        }
        *target = args[++i];
    }
    // The flags are added as 0 or 1: --list --add gives 2 and --sim-folder DIR alone gives 0, both
    // refused.
    if (int(o.list) + int(o.add) + int(o.simulators) + int(o.version) != 1) {
        std::fprintf(err, "give exactly one of --list, --add, --simulators and --version\n");
        return false;
    }
    // This must precede the check of the look, which dereferences the optional. Only presence is
    // tested, so an empty manufacturer gets through here.
    if (o.add && (!o.manufacturer || !o.model || !o.variation || !o.look)) {
        std::fprintf(err, "--add needs --manufacturer, --model, --variation and --look\n");
        return false;
    }
    if (o.add && !platform::equalsIgnoreCase(*o.look, "airbus") &&
        !platform::equalsIgnoreCase(*o.look, "boeing")) {
        std::fprintf(err, "--look is airbus or boeing\n");
        return false;
    }
    return true;
}

// The scan's progress goes where this mode's other messages go, on every platform: the
// debugger output, where the dialog sends it, is not what a command line shows.
std::FILE* progressStream = stderr;

// The sink receives nothing but the line, so the stream to print on has to come from
// progressStream.
void printProgress(const char* line) {
    std::fprintf(progressStream, "%s\n", line);
}

// Ties the log sink to a scope, so that each return from the command also releases it. The
// destructor sets a null sink rather than the previous one, so these objects must not be nested.
// The stream has to outlive the object.
class ProgressOnStream {
  public:
    explicit ProgressOnStream(std::FILE* stream) {
        // The stream is set before the sink, so the first line logged already goes to the right
        // place.
        progressStream = stream;
        setLogSink(printProgress);
    }
    ~ProgressOnStream() { setLogSink(nullptr); }
    ProgressOnStream(const ProgressOnStream&) = delete;
    ProgressOnStream& operator=(const ProgressOnStream&) = delete;
};

// A folder as the setup program compares and joins it: without separators at its end.
std::string withoutTrailingSeparators(std::string folder) {
    // The size test keeps "/" whole, and the colon test keeps a drive's root: "C:\Sim\\" becomes
    // "C:\Sim", but "C:\" stays, since "C:" alone means the current folder of that drive.
    while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/') &&
           folder[folder.size() - 2] != ':') {
        folder.pop_back();
    }
    return folder;
}

// --simulators: one line per simulator found, its folder browser name and its folder, separated
// by a tab; with a folder, the kinds whose program is in it. Read by the setup program.
int listSimulators(const std::optional<std::string>& simFolder, std::string& out, std::FILE* err) {
    std::vector<InstalledSimulator> found;
    if (simFolder) {
        const std::string why = whyNoSimulatorIn(*simFolder);
        if (!why.empty()) {
            std::fprintf(err, "%s\n", why.c_str());
            return 1;
        }
        // One folder can yield several kinds; each becomes an entry, and so a line, with the same
        // folder.
        for (int32_t kind : simulatorKindsIn(*simFolder)) {
            found.push_back({kind, *simFolder});
        }
    } else {
        found = installedSimulators();
        if (found.empty()) {
            std::fprintf(err, "No simulator the panel updater knows is installed.\n");
            return 1;
        }
    }
    for (const InstalledSimulator& s : found) {
        out += std::string(simulatorKindInfo(s.kind).dialogName) + "\t" +
               withoutTrailingSeparators(s.folder) + "\n";
    }
    return 0;
}

}  // namespace

// The count must be exactly two: "--sim-folder DIR --list" is a command and gives none here.
std::optional<std::string> dialogFolderArgument(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[0] == "--sim-folder") {
        return args[1];
    }
    return std::nullopt;
}

// Nothing reaches the stream until the command has finished, as the text is written in one piece.
int runCommandLine(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    std::string text;
    const int status = runCommandLine(args, text, err);
    std::fwrite(text.data(), 1, text.size(), out);
    return status;
}

int runCommandLine(const std::vector<std::string>& args, std::string& out, std::FILE* err) {
    ProgressOnStream progress(err);
    Options o;
    if (!parse(args, o, err)) {
        std::fputs(kUsage, err);
        return 2;
    }
    if (o.version) {
        out += "TaviskMobilePanelUpdater " TAVISK_VERSION_TEXT "\n";
        return 0;
    }
    if (o.simulators) {
        return listSimulators(o.simFolder, out, err);
    }
    // The dialog starts with the same kind.
    const int32_t kind = kKindP3d;
    std::string folder = o.simFolder ? *o.simFolder : simulatorFolder(kind);
    // An empty folder does not end the run here: --list goes on to print no aircraft and return 1,
    // and --add works on an empty library.
    if (folder.empty()) {
        std::fprintf(err,
                     "No simulator folder is known: give --sim-folder or choose it in the "
                     "dialog.\n");
    } else if (!platform::folderExists(folder)) {
        // A mistyped folder must not read as a simulator without aircraft.
        std::fprintf(err, "The simulator folder does not exist: %s\n", folder.c_str());
        return 1;
    }

    AircraftLibrary library;
    library.setKind(kind);
    if (!folder.empty()) {
        // The scan fills a vector borrowed from the library, so the entries must be given back
        // before the library is counted, listed or searched.
        std::vector<AircraftEntry> entries = library.takeStorage();
        scanAircraft(kind, folder, entries);
        library.giveBack(std::move(entries));
    }

    // An existing folder without aircraft is reported on err but still counts as success, with
    // status 0.
    if (o.list) {
        if (!folder.empty() && library.count() == 0) {
            std::fprintf(err, "No aircraft found in %s\n", folder.c_str());
        }
        library.forEach([&](const AircraftEntry& e) {
            out += std::string(e.manufacturer) + "\t" + e.model + "\t" + e.variation + "\t" +
                   e.panelConfigPath + "\n";
        });
        return folder.empty() ? 1 : 0;
    }

    // parse() has let through only the two names, in any case, so whatever is not airbus is
    // boeing: "AIRBUS" gives 0, "Boeing" gives 1.
    const int look = platform::equalsIgnoreCase(*o.look, "airbus") ? 0 : 1;
    AddGaugeResult result = addGauge(library, *o.manufacturer, *o.model, *o.variation, look);
    if (result.succeeded) {
        result.message += missingGaugeLine(folder);
    }
    out += result.message;
    // The output ends with a newline whether or not the message brought one; an empty message
    // gives an empty line.
    if (result.message.empty() || result.message.back() != '\n') {
        out += '\n';
    }
    return result.aircraftFound && result.succeeded ? 0 : 1;
}

}  // namespace updater
