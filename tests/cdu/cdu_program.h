// Runs tavisk-cdu as a program for the tests, which play the gauge on its port.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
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

// Appends to `text` what arrives on a socket within `waitMs`; false once the peer has closed.
inline bool receiveSome(platform::SocketHandle socket, std::string& text, int waitMs) {
    if (!platform::waitReadable(socket, waitMs)) {
        return true;
    }
    char buffer[4096];
    long n = platform::receiveBytes(socket, buffer, sizeof buffer);
    if (n <= 0) {
        return false;
    }
    text.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// Appends what arrives on a socket to `text` until done(text) holds, the peer closes or 20 s
// have passed.
template <class Done>
void receiveUntil(platform::SocketHandle socket, std::string& text, Done done) {
    auto end = std::chrono::steady_clock::now() + 20s;
    while (!done(text) && std::chrono::steady_clock::now() < end) {
        if (!receiveSome(socket, text, 100)) {
            break;
        }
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
        hangUp();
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
        if (!platform::connectIpv4(client, loopback, static_cast<uint16_t>(port))) {
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(m);
            closed = false;
            texts.clear();
        }
        stopping = false;
        reader = std::thread([this] { read(); });
        return true;
    }

    // The port of the web CDU once the program has said where it serves it, or -1.
    int webPort() const { return portAfter("web CDU on http://127.0.0.1:", '/'); }

    // The program's resident memory in bytes, or -1.
    long long residentBytes() const { return program.residentBytes(); }
    long processId() const { return program.processId(); }

    // A text came from the program within the time (and is left for keys()).
    bool anythingWithin(int timeoutMs) {
        std::unique_lock<std::mutex> lock(m);
        return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [this] { return !texts.empty(); });
    }

    // Sends as the gauge; the last whole page sent is the one a page request gets.
    bool send(const std::string& bytes) {
        std::lock_guard<std::mutex> lock(m);
        for (char c : bytes) {
            if (c != '\0') {
                sending += c;
                continue;
            }
            if (sending.rfind("PAGE:", 0) == 0) {
                lastPage = sending + '\0';
            }
            sending.clear();
        }
        return platform::sendBytes(client, bytes.data(), bytes.size()) ==
               static_cast<long>(bytes.size());
    }

    // The next `count` NUL-terminated texts, each with its NUL, as they come (up to 20 s).
    std::string keys(int count) {
        std::unique_lock<std::mutex> lock(m);
        changed.wait_for(lock, 20s,
                         [&] { return texts.size() >= static_cast<std::size_t>(count) || closed; });
        std::string got;
        for (int i = 0; i < count && !texts.empty(); ++i) {
            got += texts.front() + '\0';
            texts.pop_front();
        }
        return got;
    }

    // As the gauge does, a page request is answered with the last page sent, from the gauge's
    // side of the link; turned off, the gauge is frozen and the request is a text for keys().
    void answerPageRequests(bool answer) {
        std::lock_guard<std::mutex> lock(m);
        answering = answer;
    }
    // Waits up to 20 s until `count` page requests have been answered; how many were.
    int pageRequestsAnswered(int count) {
        std::unique_lock<std::mutex> lock(m);
        changed.wait_for(lock, 20s, [&] { return answered >= count || closed; });
        return answered;
    }

    void hangUp() {
        if (client == platform::kInvalidSocket) {
            return;
        }
        stopping = true;
        if (reader.joinable()) {
            reader.join();
        }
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

    // The gauge's receiving side: every text the program sends, but the page requests it
    // answers, is kept for keys().
    void read() {
        std::string pending;
        while (!stopping && receiveSome(client, pending, 50)) {
            for (std::size_t nul; (nul = pending.find('\0')) != std::string::npos;) {
                std::string text = pending.substr(0, nul);
                pending.erase(0, nul + 1);
                std::lock_guard<std::mutex> lock(m);
                if (text == "req_page" && answering && !lastPage.empty()) {
                    platform::sendBytes(client, lastPage.data(), lastPage.size());
                    ++answered;
                } else {
                    texts.push_back(std::move(text));
                }
                changed.notify_all();
            }
        }
        std::lock_guard<std::mutex> lock(m);
        closed = true;
        changed.notify_all();
    }

    static inline int counter = 0;
    std::mutex m;
    std::condition_variable changed;
    std::deque<std::string> texts;
    std::string sending;   // a page the test has begun to send
    std::string lastPage;  // with its NUL
    bool answering = true;
    int answered = 0;
    bool closed = false;
    std::atomic<bool> stopping{false};
    std::thread reader;
    std::string errors;
    testsupport::ChildProcess program;
    bool netStarted = false;
    platform::SocketHandle client = platform::kInvalidSocket;
};

}  // namespace cdutest
