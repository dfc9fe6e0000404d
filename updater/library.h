// The aircraft library: every aircraft variation installed below the simulator folder.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform {
class ProfileFile;
}

namespace updater {

struct AircraftEntry {
    char manufacturer[255];
    char model[255];
    char variation[255];
    char aircraftFolder[260];
    char panelConfigPath[260];
};

inline constexpr size_t kInitialLibraryCapacity = 20000;

// Reads every aircraft below `simulatorFolder` in the layout of `kind` into `out` (emptied first).
// Returns early, with what it has, when `stop` becomes true. Each configuration file is read once.
void scanAircraft(int32_t kind, const std::string& simulatorFolder, std::vector<AircraftEntry>& out,
                  const std::atomic<bool>* stop = nullptr);

// The panel folder name for a fltsim section's "panel" value: "panel" or "panel.<suffix>".
std::string panelFolderName(const std::string& panelValue, bool present);

// What a scan knows of panel.cfg files: whether the file at a formed path exists (its resolved
// path), and the [fltsim] "alias" of an existing one. A scan asks the disk, each file once.
class PanelFiles {
  public:
    virtual ~PanelFiles() = default;
    virtual const std::optional<std::string>& existing(const std::string& formed) = 0;
    virtual const std::optional<std::string>& alias(const std::string& resolvedPath) = 0;
};

// The [fltsim] "alias" of a panel.cfg as read, or none.
std::optional<std::string> panelAlias(const platform::ProfileFile& panel);

// The variations of one aircraft.cfg, already read, whose panel.cfg exists, appended to `out`:
// its [fltsim.N] sections in order up to the first without a title.
void readAircraftConfig(const platform::ProfileFile& cfg, const std::string& aircraftFolder,
                        const std::string& aircraftRoot, PanelFiles& panels,
                        std::vector<AircraftEntry>& out);

class AircraftLibrary {
  public:
    AircraftLibrary();

    int32_t kind() const { return kind_.load(); }
    void setKind(int32_t kind) { kind_.store(kind); }

    // A scan takes the storage (the library reads empty meanwhile) and gives it back filled; the
    // storage is kept between scans and grows past its first capacity.
    std::vector<AircraftEntry> takeStorage();
    void giveBack(std::vector<AircraftEntry>&& entries);
    size_t count() const;

    // A copy of the entries, safe against a scan publishing new ones.
    std::vector<AircraftEntry> snapshot() const;
    template <typename F>
    void forEach(F&& f) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const AircraftEntry& e : entries_) {
            f(e);
        }
    }

  private:
    std::atomic<int32_t> kind_{0};
    mutable std::mutex mutex_;
    std::vector<AircraftEntry> entries_;
};

// The one scan thread of a library. Starting a scan stops a running one first.
class LibraryScanner {
  public:
    ~LibraryScanner();

    // Runs scanAircraft on a thread, publishes the result into the library, then calls done
    // (on the scan thread) unless the scan was stopped.
    void start(AircraftLibrary& library, int32_t kind, const std::string& folder,
               std::function<void()> done);
    // Stops a running scan and waits for its thread.
    void stop();
    bool running() const { return running_.load(); }

  private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
};

}  // namespace updater
