// The web CDU's server under its full load of browsers: how long one page change takes to reach
// all 32 event streams (p99 target 5 ms), and tavisk-cdu's resident memory with 32 streams open
// and pages flowing (target 30 MB).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/latencies.h"
#include "cdu/web/web_server.h"
#include "platform/net.h"
#include "tests/support/build_paths.h"

// Runs the web CDU's server against 32 loopback clients in two ways. One benchmark holds the
// server inside this process, hands it a page and polls the clients until the last of them has
// seen it. The other starts the program as a child, learns both its ports from its standard error,
// feeds it pages over the gauge connection and reads its resident size from /proc before ending
// it. Both give each page a new numbered title, and a client counts as served once that title
// turns up in its event stream.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string airbusPage(const std::string& title) {
    std::string page = "PAGE:" + title + ":::";
    for (int i = 0; i < 12; ++i) {
        page += ":#00FF00!LINE " + std::to_string(i);
    }
    for (int i = 0; i < 12; ++i) {
        page += ":#FFFFFF!LABEL " + std::to_string(i);
    }
    return page;
}

// One browser's event stream: a connection whose text is searched for a marker.
struct Stream {
    explicit Stream(int port) {
        uint32_t loopback = 0;
        socket = platform::openTcpSocket();
        platform::resolveIpv4("127.0.0.1", loopback);
        ok = platform::connectIpv4(socket, loopback, static_cast<uint16_t>(port));
        std::string request = "GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        // A failed connect skips the send and leaves ok false. The server's reply is not read
        // here; its headers come out of the first read() and are searched like the rest.
        ok = ok && platform::sendBytes(socket, request.data(), request.size()) > 0;
    }
    ~Stream() { platform::closeSocket(socket); }

    // Reads what is there; true once the text holds the marker (then forgets the text).
    bool read(const std::string& marker, int timeoutMs) {
        // A timeout returns false but leaves ok as it was, so a caller can tell "nothing yet" from
        // a closed connection.
        if (!platform::waitReadable(socket, timeoutMs)) {
            return false;
        }
        char buffer[16384];
        long n = platform::receiveBytes(socket, buffer, sizeof buffer);
        if (n <= 0) {
            ok = false;
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.find(marker) == std::string::npos) {
            // A marker may be split between two reads, so a tail as long as the marker is kept.
            // For "text":"P7", 11 characters with its quotes, a full 16384-byte buffer shrinks to
            // its last 11.
            if (text.size() > marker.size()) {
                text.erase(0, text.size() - marker.size());
            }
            return false;
        }
        // This also drops whatever followed the marker, so the next page must not be sent until
        // this one has been looked for on every stream.
        text.clear();
        return true;
    }

    platform::SocketHandle socket;
    bool ok = false;
    std::string text;
};

void BM_PageChangeToThirtyTwoStreams(benchmark::State& state) {
    int error = 0;
    platform::netStartup(error);
    cdu::WebServer server(cdu::Look::Airbus, [](const std::string&, const std::string&) {
        return cdu::KeyResult::Queued;
    });
    std::string why;
    // Port 0 lets the system pick a free port, so server.port() is read only after the start.
    if (!server.start({"127.0.0.1", 0}, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    server.gaugeConnected(true);
    std::vector<std::unique_ptr<Stream>> streams;
    for (int i = 0; i < 32; ++i) {
        // Streams are held by pointer because the destructor closes the socket: a copied Stream
        // would close the same handle twice.
        streams.push_back(std::make_unique<Stream>(server.port()));
    }
    benchsupport::Latencies latencies(static_cast<std::size_t>(state.max_iterations));
    int n = 0;
    for (auto _ : state) {
        // Appended: gcc 12 sees a false overlap in the sum of a literal and a string.
        std::string title = "P";
        title += std::to_string(++n);
        // The closing quote is needed: without it the marker for P1 would also match P10.
        const std::string marker = "\"text\":\"" + title + "\"";
        std::vector<bool> got(streams.size(), false);
        std::size_t remaining = streams.size();
        const Clock::time_point start = Clock::now();
        // Building the page text falls inside the timing, as the clock has already started.
        server.showPage(airbusPage(title));
        const Clock::time_point give_up = start + std::chrono::seconds(5);
        // Sleeps in poll until a stream has something: the server's thread gets the CPU.
        std::vector<pollfd> waiting(streams.size());
        while (remaining > 0 && Clock::now() < give_up) {
            for (std::size_t i = 0; i < streams.size(); ++i) {
                // poll ignores a negative descriptor and clears its revents, so a stream that has
                // its page no longer wakes the loop.
                waiting[i] = {got[i] ? -1 : static_cast<int>(streams[i]->socket), POLLIN, 0};
            }
            // The 100 ms limit brings the loop back to check the 5 s deadline even when no stream
            // has data.
            if (::poll(waiting.data(), waiting.size(), 100) <= 0) {
                continue;
            }
            for (std::size_t i = 0; i < streams.size(); ++i) {
                if ((waiting[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
                    streams[i]->read(marker, 0)) {
                    got[i] = true;
                    --remaining;
                }
            }
        }
        // Taken after the last stream is served, so a sample is the slowest of the 32, not their
        // average.
        const auto took = Clock::now() - start;
        if (remaining > 0) {
            state.SkipWithError("a stream did not get the page within 5 s");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        latencies.add(std::chrono::duration_cast<std::chrono::nanoseconds>(took));
    }
    latencies.report(state);
    // Closed here rather than at the end of the function, where the sockets would outlive
    // netCleanup().
    streams.clear();
    server.stop();
    platform::netCleanup();
}
// The reported time is what SetIterationTime was given. With 2000 samples, about 20 lie above the
// 99th percentile.
BENCHMARK(BM_PageChangeToThirtyTwoStreams)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(2000);

// A file that cannot be opened gives an empty string, which portAfter takes as "not printed yet".
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

long long residentBytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // The kernel gives the figure in kB after the six characters of "VmRSS:"; a line with
            // 20480 kB returns 20971520.
            return std::atoll(line.c_str() + 6) * 1024;
        }
    }
    return -1;
}

// The port printed after `marker` on the program's standard error, waiting up to 20 s.
int portAfter(const std::string& errors, const std::string& marker) {
    for (int i = 0; i < 2000; ++i) {
        std::string text = readFile(errors);
        std::size_t at = text.find(marker);
        // The line must be complete: a port caught half written, 49 of 49152, would parse as a
        // valid but wrong number.
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            return std::atoi(text.c_str() + at + marker.size());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// tavisk-cdu --web with the benchmark as its gauge, sending pages to 32 open streams.
void BM_ProgramMemoryWithThirtyTwoStreams(benchmark::State& state) {
    int error = 0;
    platform::netStartup(error);
    const std::string errors = "/tmp/web_cdu_bench_" + std::to_string(getpid()) + ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const char* argv[] = {buildpaths::cduProgram, "--port", "0",    "--web", "0",
                          "--exit-after",         "600",    nullptr};
    pid_t pid = -1;
    // posix_spawn returns the error number itself, and pid means something only when that is 0.
    int spawned = posix_spawn(&pid, buildpaths::cduProgram, &actions, nullptr,
                              const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        state.SkipWithError("cannot start tavisk-cdu");
        return;
    }
    int gaugePort = portAfter(errors, "listening on 127.0.0.1:");
    int webPort = portAfter(errors, "web CDU on http://127.0.0.1:");
    uint32_t loopback = 0;
    platform::resolveIpv4("127.0.0.1", loopback);
    platform::SocketHandle gauge = platform::openTcpSocket();
    // A port of -1 from portAfter stops the test before the cast to uint16_t could turn it into
    // 65535.
    bool connected = gaugePort > 0 && webPort > 0 &&
                     platform::connectIpv4(gauge, loopback, static_cast<uint16_t>(gaugePort));
    std::vector<std::unique_ptr<Stream>> streams;
    long long rss = -1;
    if (connected) {
        for (int i = 0; i < 32; ++i) {
            streams.push_back(std::make_unique<Stream>(webPort));
        }
        int n = 0;
        for (auto _ : state) {
            std::string title = "M";
            title += std::to_string(++n);
            std::string page = airbusPage(title);
            // The extra byte is the string's terminating NUL, which goes over the wire with the
            // page.
            platform::sendBytes(gauge, page.c_str(), page.size() + 1);
            const std::string marker = "\"text\":\"" + title + "\"";
            for (auto& s : streams) {
                auto give_up = Clock::now() + std::chrono::seconds(5);
                // Streams are drained in turn; what arrives for the later ones waits in their
                // socket buffers. A closed stream clears ok and ends its wait early.
                while (!s->read(marker, 100) && s->ok && Clock::now() < give_up) {
                }
            }
        }
        // Read while the streams are still open and the child is running, since that is the load
        // to be measured.
        rss = residentBytes(pid);
    } else {
        state.SkipWithError("tavisk-cdu did not say where it listens");
    }
    streams.clear();
    platform::closeSocket(gauge);
    kill(pid, SIGTERM);
    int status = 0;
    // Reaps the child, so its log is removed only after it has stopped writing.
    waitpid(pid, &status, 0);
    std::remove(errors.c_str());
    platform::netCleanup();
    state.counters["rss_mb"] = benchmark::Counter(static_cast<double>(rss) / (1024.0 * 1024.0));
}
BENCHMARK(BM_ProgramMemoryWithThirtyTwoStreams)->Unit(benchmark::kMillisecond)->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
