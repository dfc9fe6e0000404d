/*
 * Finds the aircraft variations below a simulator folder and holds them for other threads to read.
 * scanAircraft walks the folders and hands each aircraft.cfg to readAircraftConfig, which keeps a
 * variation only if its panel.cfg is found, directly or through an alias. LibraryScanner does this
 * on a thread: it takes the library's vector, fills it without holding the lock, gives it back and
 * then calls done. Until then the library reads as empty.
 */
#include "updater/library.h"

#include <cstring>
#include <optional>
#include <unordered_map>

#include "platform/files.h"
#include "platform/profile.h"
#include "textutil/bounded.h"
#include "updater/log.h"
#include "updater/simulator.h"

namespace updater {

namespace {

// Configuration values are read into 99-byte buffers.
constexpr size_t kValueBuffer = 99;

bool stopped(const std::atomic<bool>* stop) {
    // Relaxed order is enough because the flag only asks the loop to end and hands over no other
    // data. A null pointer means the scan cannot be stopped.
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

bool readValue(const platform::ProfileFile& file, const std::string& section, const char* key,
               std::string& out) {
    if (!file.get(section, key, out)) {
        return false;
    }
    // One byte is left for a terminating zero, so a 120-character value is cut to its first 98.
    // The cut comes before the comparison with the missing marker.
    if (out.size() > kValueBuffer - 1) {
        out.resize(kValueBuffer - 1);
    }
    // A value spelled like the missing marker reads as missing, as with the profile functions.
    return out != kMissing;
}

// Per-scan memory of the panel.cfg files already looked at on disk, so each is read once.
class DiskPanelFiles : public PanelFiles {
  public:
    const std::optional<std::string>& existing(const std::string& formed) override {
        auto it = existing_.find(formed);
        if (it == existing_.end()) {
            std::string resolved = platform::resolvePath(formed);
            std::optional<std::string> value;
            if (platform::fileExists(resolved)) {
                value = std::move(resolved);
            }
            // A missing file is remembered as an empty optional, so it is not looked for again
            // either.
            it = existing_.emplace(formed, std::move(value)).first;
        }
        return it->second;
    }

    const std::optional<std::string>& alias(const std::string& resolvedPath) override {
        auto it = alias_.find(resolvedPath);
        if (it == alias_.end()) {
            platform::ProfileFile file;
            std::optional<std::string> value;
            if (file.load(resolvedPath)) {
                value = panelAlias(file);
            }
            // A file that cannot be loaded and one without an alias are stored alike.
            it = alias_.emplace(resolvedPath, std::move(value)).first;
        }
        return it->second;
    }

  private:
    // readAircraftConfig holds references to values in these maps while it makes further lookups.
    // unordered_map keeps them valid when it grows; a container that moves its elements would not.
    std::unordered_map<std::string, std::optional<std::string>> existing_;
    std::unordered_map<std::string, std::optional<std::string>> alias_;
};

void readAircraft(const std::string& aircraftFolder, const std::string& aircraftRoot,
                  const std::string& cfgPath, std::vector<AircraftEntry>& out, PanelFiles& panels) {
    platform::ProfileFile cfg;
    if (cfg.load(cfgPath)) {
        readAircraftConfig(cfg, aircraftFolder, aircraftRoot, panels, out);
    }
}

bool aircraftConfig(const std::string& folder, std::string& cfgPath) {
    cfgPath = platform::resolvePath(joinPath(folder, "aircraft.cfg"));
    return platform::fileExists(cfgPath);
}

}  // namespace

std::optional<std::string> panelAlias(const platform::ProfileFile& panel) {
    std::string text;
    if (readValue(panel, "fltsim", "alias", text)) {
        return text;
    }
    return std::nullopt;
}

void readAircraftConfig(const platform::ProfileFile& cfg, const std::string& aircraftFolder,
                        const std::string& aircraftRoot, PanelFiles& panels,
                        std::vector<AircraftEntry>& out) {
    std::string title, panelValue, manufacturer, model, variation;
    for (int n = 0;; ++n) {
        char section[32];
        std::snprintf(section, sizeof section, "fltsim.%d", n);
        // Numbering must have no gaps: with fltsim.0, fltsim.1 and fltsim.3, the last is never
        // read.
        if (!readValue(cfg, section, "title", title)) {
            break;
        }
        // On a false return panelValue may hold the missing marker's text, so panelFolderName
        // needs hasPanel to know that it must ignore it.
        bool hasPanel = readValue(cfg, section, "panel", panelValue);
        std::string panelPath =
            joinPath(joinPath(aircraftFolder, panelFolderName(panelValue, hasPanel)), "panel.cfg");

        const std::optional<std::string>* file = &panels.existing(panelPath);
        if (*file) {
            const std::optional<std::string>& alias = panels.alias(**file);
            // Just one alias is followed; an alias inside the target file is not looked at. If the
            // target does not exist the variation is dropped, with no return to the file that held
            // the alias.
            if (alias) {
                // An alias names a panel folder relative to the aircraft root.
                file = &panels.existing(joinPath(joinPath(aircraftRoot, *alias), "panel.cfg"));
            }
        }
        if (!*file) {
            continue;
        }
        // A variation lacking one of these is skipped, but later sections are still read.
        if (!readValue(cfg, section, "ui_manufacturer", manufacturer) ||
            !readValue(cfg, section, "ui_type", model) ||
            !readValue(cfg, section, "ui_variation", variation)) {
            continue;
        }
        // A cut path would name another file: such an entry is left out instead.
        const std::string& path = **file;
        // Equal size is refused too, since the terminating zero needs a byte: 259 characters fit
        // in char[260], 260 do not.
        if (aircraftFolder.size() >= sizeof(AircraftEntry::aircraftFolder) ||
            path.size() >= sizeof(AircraftEntry::panelConfigPath)) {
            continue;
        }
        // Added only after every check has passed, so the list never holds a half-filled entry.
        AircraftEntry& entry = out.emplace_back();
        textutil::copyText(entry.manufacturer, manufacturer.c_str());
        textutil::copyText(entry.model, model.c_str());
        textutil::copyText(entry.variation, variation.c_str());
        textutil::copyText(entry.aircraftFolder, aircraftFolder.c_str());
        textutil::copyText(entry.panelConfigPath, path.c_str());
    }
}

// Cuts a trailing comment and drops spaces: "VC 2; night" gives "VC2" and so "panel.VC2". The "//"
// mark is looked for first, so "a;b//c" is cut there and keeps "a;b". A value that is absent or
// has nothing left gives plain "panel".
std::string panelFolderName(const std::string& panelValue, bool present) {
    std::string suffix;
    if (present && !panelValue.empty()) {
        size_t cut = panelValue.find("//");
        if (cut == std::string::npos) {
            cut = panelValue.find(';');
        }
        for (char c : panelValue.substr(0, cut)) {
            if (c != ' ') {
                suffix += c;
            }
        }
    }
    return suffix.empty() ? std::string("panel") : "panel." + suffix;
}

void scanAircraft(int32_t kind, const std::string& simulatorFolder, std::vector<AircraftEntry>& out,
                  const std::atomic<bool>* stop) {
    out.clear();
    // Lives for one scan, so the next scan sees files that have changed on disk.
    DiskPanelFiles panels;
    std::vector<platform::FolderEntry> listing;
    std::string cfgPath;
    if (kind == kKindFs2004) {
        std::string root = platform::resolvePath(joinPath(simulatorFolder, "Aircraft"));
        platform::listFolder(root, listing);
        for (const platform::FolderEntry& e : listing) {
            if (stopped(stop)) {
                return;
            }
            std::string folder = joinPath(root, e.name);
            // Entries are not checked for being folders; a plain file has no aircraft.cfg below it
            // and drops out here.
            if (aircraftConfig(folder, cfgPath)) {
                readAircraft(folder, root, cfgPath, out, panels);
            }
        }
        return;
    }
    std::string simObjects = platform::resolvePath(joinPath(simulatorFolder, "SimObjects"));
    std::vector<platform::FolderEntry> categories;
    platform::listFolder(simObjects, categories);
    for (const platform::FolderEntry& c : categories) {
        if (!c.isFolder) {
            continue;
        }
        std::string category = joinPath(simObjects, c.name);
        platform::listFolder(category, listing);
        for (const platform::FolderEntry& e : listing) {
            if (stopped(stop)) {
                return;
            }
            std::string folder = joinPath(category, e.name);
            logLine("Searching aircraft.cfg in %s", folder.c_str());
            if (aircraftConfig(folder, cfgPath)) {
                // In this layout an alias is resolved against the category folder, not against
                // SimObjects.
                readAircraft(folder, category, cfgPath, out, panels);
            }
        }
    }
}

AircraftLibrary::AircraftLibrary() {
    // An entry is 1285 bytes, so this takes about 25.7 MB once; a scan moves no entries to grow
    // until it passes 20000.
    entries_.reserve(kInitialLibraryCapacity);
}

std::vector<AircraftEntry> AircraftLibrary::takeStorage() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The reserved block leaves with the vector, so the scan fills it without allocating it again.
    std::vector<AircraftEntry> storage = std::move(entries_);
    entries_ = std::vector<AircraftEntry>();
    return storage;
}

void AircraftLibrary::giveBack(std::vector<AircraftEntry>&& entries) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces whatever the library holds; nothing is merged.
    entries_ = std::move(entries);
}

size_t AircraftLibrary::count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

std::vector<AircraftEntry> AircraftLibrary::snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

LibraryScanner::~LibraryScanner() {
    // Destroying a joinable std::thread ends the program, and the scan thread uses this object's
    // flags, so it must be joined first.
    stop();
}

// Returns once the thread has finished, including a done call already under way. It must not be
// called from done, since a thread cannot join itself, and done must not wait for the thread that
// is stopping.
void LibraryScanner::stop() {
    stop_.store(true);
    if (thread_.joinable()) {
        thread_.join();
    }
    running_.store(false);
}

void LibraryScanner::start(AircraftLibrary& library, int32_t kind, const std::string& folder,
                           std::function<void()> done) {
    // Assigning to a std::thread that is still joinable would end the program, so the old one is
    // joined first.
    stop();
    stop_.store(false);
    running_.store(true);
    std::vector<AircraftEntry> storage = library.takeStorage();
    // The folder is copied, but the library is held by reference and must outlive the scan.
    thread_ = std::thread([this, &library, kind, folder, done = std::move(done),
                           storage = std::move(storage)]() mutable {
        scanAircraft(kind, folder, storage, &stop_);
        if (stop_.load()) {
            // A stopped scan publishes no partial list: the library ends up empty but gets its
            // capacity back, and done is not called.
            storage.clear();
            library.giveBack(std::move(storage));
            running_.store(false);
            return;
        }
        library.giveBack(std::move(storage));
        // Cleared after the entries are published and before done, so done finds the new list and
        // running() false.
        running_.store(false);
        if (done) {
            done();
        }
    });
}

}  // namespace updater
