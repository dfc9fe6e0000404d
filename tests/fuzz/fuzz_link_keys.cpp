// Received bytes through the link into a look's FMC: the link cuts them into texts, reads each
// as a key and presses it on whatever page the keys before it opened, over the stand-in's GPS
// module with the shipped navigation data and its built-in plan. Every page drawn is also built
// into the message the server would get.
//
// Input: byte 0 picks the look (even Airbus, odd Boeing). Then records of a length byte and as
// many received bytes; a length of 255 stands for a chunk of 337 bytes, the size the link drops,
// and a length of 0 lets a held text's wait run out. A simulator frame follows every record, up
// to the 24th: more frames only repeat the pages the keys before them opened.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include "airbus/airbus_fmc.h"
#include "boeing/boeing_fmc.h"
#include "fmc/fmc_lock.h"
#include "fmc/plan_edits.h"
#include "gauge/log.h"
#include "gauge/module_state.h"
#include "serverlink/look_socket.h"
#include "serverlink/page_message.h"
#include "serverlink/socket_manager.h"
#include "sim/gps/gps_stand_in.h"
#include "sim/simulator.h"
#include "tests/fuzz/stand_in_world.h"

namespace {

constexpr std::size_t kDroppedLength = 255;
constexpr int kMaxFrames = 24;

// A link that never connects (its thread retries a port nobody listens on): the fuzzer feeds it
// the chunks a receive would give.
template <typename Base>
class FedLink : public Base {
  public:
    explicit FedLink(uint16_t port) : Base(port) {}
    ~FedLink() override { this->stop(); }
    using Base::onChunk;
    using Base::onHeldTimeout;

    // A page request is answered after a pause of half a second, a rule of timing alone; the
    // fuzzer takes the answer at once, or half its inputs would be spent waiting.
    void onReceive(const char* text) override {
        if (std::strncmp(text, "req_page", 8) != 0) {
            Base::onReceive(text);
            return;
        }
        std::unique_lock<std::mutex> lock;
        if (this->lockFmc(lock)) {
            this->sendPage(true);
        }
    }
};

struct World : fuzzsupport::StandInWorld {
    World() {
        uint16_t port = fuzzsupport::closedPort();
        airbusLink = std::make_unique<FedLink<serverlink::AirbusSocket>>(port);
        boeingLink = std::make_unique<FedLink<serverlink::BoeingSocket>>(port);
    }
    std::unique_ptr<FedLink<serverlink::AirbusSocket>> airbusLink;
    std::unique_ptr<FedLink<serverlink::BoeingSocket>> boeingLink;
};

World& world() {
    static World w;
    return w;
}

template <typename Look, typename Link>
void run(Link& link, const uint8_t* data, std::size_t size) {
    World& w = world();
    w.startFlight();
    fmc::userWaypointCounter = 1;
    auto look = std::make_unique<Look>();
    if (!look->valid()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(fmc::fmcLock());
        gauge::activeFmc = look.get();
    }
    char page[serverlink::kPageBufferSize];
    // A tenth of a second a frame, as at the simulator's frame rates: the plan is synced with
    // the GPS module every few keys, not at each one, which is what a frame costs most.
    auto frame = [&] {
        std::lock_guard<std::mutex> lock(fmc::fmcLock());
        w.simulator->advanceTime(0.1);
        look->update();
        if constexpr (std::is_same_v<Look, airbus::AirbusFMC>) {
            serverlink::buildAirbusPage(*look, page, sizeof page);
        } else {
            serverlink::buildBoeingPage(*look, page, sizeof page);
        }
    };
    std::string chunk;
    int frames = 0;
    while (size > 0) {
        std::size_t length = *data++;
        --size;
        if (length == 0) {
            link.onHeldTimeout();
        } else {
            std::size_t wanted = length == kDroppedLength ? serverlink::kIgnoredChunkSize : length;
            std::size_t take = wanted < size ? wanted : size;
            // A short tail is padded to the length asked for: a dropped chunk is 337 bytes.
            chunk.assign(reinterpret_cast<const char*>(data), take);
            chunk.resize(wanted, '\0');
            data += take;
            size -= take;
            link.onChunk(chunk.data(), chunk.size());
        }
        if (frames++ < kMaxFrames) {
            frame();
        }
    }
    link.onHeldTimeout();
    std::lock_guard<std::mutex> lock(fmc::fmcLock());
    gauge::activeFmc = nullptr;
    look.reset();
    w.emptyDocuments();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    World& w = world();
    if (data[0] % 2 == 0) {
        run<airbus::AirbusFMC>(*w.airbusLink, data + 1, size - 1);
    } else {
        run<boeing::BoeingFMC>(*w.boeingLink, data + 1, size - 1);
    }
    return 0;
}
