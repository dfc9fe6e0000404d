// The simulator stand-in over the shipped navigation data, with a documents folder of the run's
// own (the export writes plan files there), for the targets that fly a look.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "gauge/log.h"
#include "platform/net.h"
#include "sim/gps/gps_stand_in.h"
#include "sim/simulator.h"
#include "tests/support/build_paths.h"

namespace fuzzsupport {

// A loopback port nobody listens on: a link pointed at it never connects, and its thread only
// retries now and then.
inline uint16_t closedPort() {
    int error = 0;
    platform::netStartup(error);
    uint16_t port = 0;
    platform::SocketHandle listener = platform::listenLoopback(0, port);
    if (listener != platform::kInvalidSocket) {
        platform::closeSocket(listener);
    }
    return port;
}

struct StandInWorld {
    StandInWorld() {
        // In memory where the system has it: a plan export is flushed to its disk, and the
        // fuzzer would spend most of its time waiting for the disk.
        char inMemory[] = "/dev/shm/tavisk-fuzz-XXXXXX";
        char onDisk[] = "/tmp/tavisk-fuzz-XXXXXX";
        char* folder = mkdtemp(inMemory);
        if (folder == nullptr) {
            folder = mkdtemp(onDisk);
        }
        if (folder == nullptr) {
            std::abort();
        }
        root = folder;
        documents = root / "Documents";
        std::filesystem::create_directories(documents);
        setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
        // Every log line is still formatted; none is printed.
        gauge::setLogSink([](const char*) {});
        auto model = std::make_unique<sim::GpsStandIn>(buildpaths::inSource("sim/data"));
        gps = model.get();
        if (!gps->databaseError().empty()) {
            std::abort();
        }
        simulator = std::make_unique<sim::Simulator>(std::move(model));
        if (!simulator->install()) {
            std::abort();
        }
    }

    // The folder goes with the run (in /dev/shm it would hold memory until the next boot).
    ~StandInWorld() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    StandInWorld(const StandInWorld&) = delete;
    StandInWorld& operator=(const StandInWorld&) = delete;

    // The built-in plan, with the aircraft at Seattle: every input starts from the same state.
    void startFlight() {
        gps->loadBuiltInPlan();
        simulator->setSimTime(100.0);
        simulator->setPosition(47.449, -122.309);
        simulator->setMagneticVariation(15.4);
    }

    // What an input wrote goes with it.
    void emptyDocuments() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(documents, ignored)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }

    std::filesystem::path root;
    std::filesystem::path documents;
    sim::GpsStandIn* gps = nullptr;
    std::unique_ptr<sim::Simulator> simulator;
};

}  // namespace fuzzsupport
