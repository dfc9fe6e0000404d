// The gauge module's lifecycle as a simulator drives it: panels connected and disconnected,
// frames with the clock moving on, standing still or going back, texts from the server, the
// companion gauge's block published and freed, panels unloaded; against the real module's
// callbacks with the stand-in's services (the simulator, its GPS module over the shipped
// navigation data). The link is pointed at a port nobody listens on; the server's texts reach
// it as its receive thread hands them over.
//
// Input: a sequence of events, one byte each and the operands after it:
//   0 connect: the next byte's low bit picks the look (Airbus, Boeing); ignored while connected
//     and after the second connection
//   1 frame: the next byte moves the clock on by byte / 10 s (0: a frame without time); frames
//     after the sixteenth are ignored
//   2 clock back by the next byte / 10 s (a situation reloaded), then a frame
//   3 text from the server: a length byte (at most 64 taken) and as many bytes (a page request
//     is not handed over)
//   4 disconnect (the panel closes; the gauge stays loaded)
//   5 companion block published: the next byte as its sharedMode
//   6 companion block freed: only while no panel is connected, as its gauge goes with a panel
//   7 unload: disconnect and the kill routine
// At the end every panel is unloaded and every block freed.
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gauge/gauge_api.h"
#include "gauge/module_state.h"
#include "module/module.h"
#include "serverlink/socket_manager.h"
#include "sim/panel.h"
#include "sim/simulator.h"
#include "tests/fuzz/stand_in_world.h"

namespace {

// Bounds that keep an input short: a connection builds an FMC and starts the link's thread, and
// a frame with time syncs the plan; what a few of each reach, more of the same only repeats.
constexpr std::size_t kMaxEvents = 48;
constexpr int kMaxConnections = 2;
constexpr int kMaxFrames = 16;
constexpr std::size_t kMaxText = 64;
constexpr std::size_t kBlockSize = 128;

struct World : fuzzsupport::StandInWorld {
    World() {
        // Each connection starts the link's receive thread, whose stack the address sanitizer
        // clears the shadow of at start and end: 8 MiB stacks made that most of an input's time.
        // The thread needs little; a small default stack keeps the fuzzer fast.
        pthread_attr_t small;
        if (pthread_attr_init(&small) == 0) {
            pthread_attr_setstacksize(&small, 256 * 1024);
            pthread_setattr_default_np(&small);
            pthread_attr_destroy(&small);
        }
        module::linkPort = fuzzsupport::closedPort();
        // No settings file: Debug and Reconnect read as missing.
        const std::string registry = (root / "registry.ini").string();
        setenv("TAVISK_REGISTRY_FILE", registry.c_str(), 1);
    }
};

World& world() {
    static World w;
    return w;
}

class Session {
  public:
    explicit Session(World& w) : w(w) {}
    ~Session() {
        unload();
        w.simulator->publish("NUXA_SHARED_DATA", nullptr);
    }

    void connect(bool boeing) {
        if (panel.gauge() != nullptr || connections == kMaxConnections) {
            return;
        }
        ++connections;
        panel = sim::GaugePanel(boeing ? &module::boeingGaugeHeader : &module::airbusGaugeHeader);
        panel.load();
    }
    void frame(double seconds) {
        if (frames++ < kMaxFrames) {
            w.simulator->advanceTime(seconds);
            panel.frame();
        }
    }
    void clockBack(double seconds) {
        double now = w.simulator->simTime() - seconds;
        w.simulator->setSimTime(now > 0.0 ? now : 0.0);
        frame(0.0);
    }
    // What the receive thread hands over: a whole text, as the link has cut it. A page request
    // is left out: it is answered after a pause of half a second, a rule of timing alone that
    // would spend the fuzzer's time waiting (the key target answers it at once).
    void serverText(const std::string& text) {
        if (gauge::activeSocket != nullptr && text.compare(0, 8, "req_page") != 0) {
            gauge::activeSocket->onReceive(text.c_str());
        }
    }
    void disconnect() {
        panel.service(gauge::kDisconnect);
        panel = sim::GaugePanel(nullptr);
    }
    void publish(int32_t mode) {
        auto block = std::make_unique<unsigned char[]>(kBlockSize);
        std::memcpy(block.get() + 52, &mode, sizeof mode);
        w.simulator->publish("NUXA_SHARED_DATA", block.get());
        blocks.push_back(std::move(block));
    }
    void freeBlock() {
        if (panel.gauge() != nullptr || blocks.empty()) {
            return;
        }
        w.simulator->publish("NUXA_SHARED_DATA", nullptr);
        blocks.pop_back();
        if (!blocks.empty()) {
            w.simulator->publish("NUXA_SHARED_DATA", blocks.back().get());
        }
    }
    void unload() {
        panel.unload();
        panel = sim::GaugePanel(nullptr);
    }

  private:
    World& w;
    sim::GaugePanel panel{nullptr};
    int connections = 0;
    int frames = 0;
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
};

}  // namespace

// Every connection allocates an FMC and a link afresh; a quarantine of freed memory of 256 MiB,
// the sanitizer's default, made each of them fault in new pages. 8 MiB still holds what an input
// frees between freeing a block and a late use of it.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=8";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    World& w = world();
    w.startFlight();
    // Each input is a new simulator session for the module: nothing left from the last.
    module::gaugeState(module::Look::Airbus) = module::GaugeState{};
    module::gaugeState(module::Look::Boeing) = module::GaugeState{};
    {
        Session session(w);
        std::size_t at = 0;
        auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
        for (std::size_t events = 0; at < size && events < kMaxEvents; ++events) {
            switch (next() % 8) {
                case 0:
                    session.connect((next() & 1) != 0);
                    break;
                case 1:
                    session.frame(next() / 10.0);
                    break;
                case 2:
                    session.clockBack(next() / 10.0);
                    break;
                case 3: {
                    std::size_t length = next();
                    length = length < kMaxText ? length : kMaxText;
                    std::string text;
                    while (text.size() < length && at < size) {
                        text += static_cast<char>(next());
                    }
                    session.serverText(text);
                    break;
                }
                case 4:
                    session.disconnect();
                    break;
                case 5:
                    session.publish(static_cast<int8_t>(next()));
                    break;
                case 6:
                    session.freeBlock();
                    break;
                default:
                    session.unload();
                    break;
            }
        }
    }
    w.emptyDocuments();
    return 0;
}
