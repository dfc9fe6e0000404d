// Runs tavisk-cdu as a program for the tests, which play the gauge on its port.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/net.h"
#include "tests/support/build_paths.h"
#include "tests/support/system.h"

namespace cdutest {

using namespace std::chrono_literals;

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Appends what arrives on a socket to `text` until done(text) holds, the peer closes or 20 s
// have passed.
template <class Done>
void receiveUntil(platform::SocketHandle socket, std::string& text, Done done) {
    auto end = std::chrono::steady_clock::now() + 20s;
    while (!done(text) && std::chrono::steady_clock::now() < end) {
        if (!platform::waitReadable(socket, 100)) {
            continue;
        }
        char buffer[4096];
        long n = platform::receiveBytes(socket, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// Runs tavisk-cdu with a port of its own choice; the test plays the gauge.
class CduProgram {
  public:
    using Input = testsupport::ChildProcess::Input;

    CduProgram(std::vector<std::string> arguments, Input input, const std::string& text = "")
        : errors(freshFile()),
          program(buildpaths::cduProgram, withPort(std::move(arguments)), errors, input, text) {
        int error = 0;
        netStarted = platform::netStartup(error);
    }
    ~CduProgram() {
        if (client != platform::kInvalidSocket) {
            platform::closeSocket(client);
        }
        finish();
        if (netStarted) {
            platform::netCleanup();
        }
        // Kept where a test failed, for a look at what the program said.
        if (!::testing::Test::HasFailure()) {
            std::remove(errors.c_str());
        }
    }
    CduProgram(const CduProgram&) = delete;
    CduProgram& operator=(const CduProgram&) = delete;

    // Standard error so far.
    std::string errorText() const { return readFile(errors); }

    // Waits up to 20 s for standard error to hold `marker` followed by `end`; the port
    // number right after the marker, or -1.
    int portAfter(const std::string& marker, char end) const {
        auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            std::string text = readFile(errors);
            std::size_t at = text.find(marker);
            if (at != std::string::npos && text.find(end, at) != std::string::npos) {
                return std::stoi(text.substr(at + marker.size()));
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    // Connects as the gauge once the program has said where it listens.
    bool connect() {
        int port = portAfter("listening on 127.0.0.1:", ',');
        uint32_t loopback = 0;
        if (port < 0 || !platform::resolveIpv4("127.0.0.1", loopback)) {
            return false;
        }
        client = platform::openTcpSocket();
        return platform::connectIpv4(client, loopback, static_cast<uint16_t>(port));
    }

    // The port of the web CDU once the program has said where it serves it, or -1.
    int webPort() const { return portAfter("web CDU on http://127.0.0.1:", '/'); }

    // The program's resident memory in bytes, or -1.
    long long residentBytes() const { return program.residentBytes(); }
    long processId() const { return program.processId(); }

    // Something came from the program within the time.
    bool anythingWithin(int timeoutMs) { return platform::waitReadable(client, timeoutMs); }

    bool send(const std::string& bytes) {
        return platform::sendBytes(client, bytes.data(), bytes.size()) ==
               static_cast<long>(bytes.size());
    }

    // Reads until `count` NUL-terminated texts came, or 20 s.
    std::string keys(int count) {
        std::string got;
        receiveUntil(client, got, [count](const std::string& text) {
            return std::count(text.begin(), text.end(), '\0') >= count;
        });
        return got;
    }

    void hangUp() {
        platform::closeSocket(client);
        client = platform::kInvalidSocket;
    }

    // Standard output up to the program's end, and its exit status.
    std::string finish() {
        std::string text = testsupport::withLineFeeds(program.finish());
        status = program.status();
        return text;
    }

    int status = -1;

  private:
    // Named by the test and by this run of the suite: suites in other programs, and this same
    // suite of another build, may run at the same time in the same folder. A file of an earlier
    // run must not show its port before the program has written its own.
    static std::string freshFile() {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            test == nullptr ? "cdu" : std::string(test->test_suite_name()) + "_" + test->name();
        std::replace(name.begin(), name.end(), '/', '_');
        std::string path = ::testing::TempDir() + name + "_" + runToken() + "_" +
                           std::to_string(++counter) + ".stderr";
        std::remove(path.c_str());
        return path;
    }
    static std::vector<std::string> withPort(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--port", "0"});
        return arguments;
    }

    static const std::string& runToken() {
        static const std::string token = std::to_string(std::random_device{}());
        return token;
    }

    static inline int counter = 0;
    std::string errors;
    testsupport::ChildProcess program;
    bool netStarted = false;
    platform::SocketHandle client = platform::kInvalidSocket;
};

}  // namespace cdutest
