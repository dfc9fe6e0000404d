// Plain-socket HTTP for the web CDU's tests: one request per connection, an event stream read
// as a browser would, and raw connections for requests no real client sends.
#pragma once

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net.h"
#include "tests/cdu/cdu_program.h"
#include "tests/support/system.h"

namespace cdutest {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Where a client connects to and from: this computer's loopback unless told, or addresses of
// the test network (see TestNetwork).
struct Via {
    std::string to = "127.0.0.1";
    std::string from;  // empty: the system picks
};

// One connection of raw bytes to a port.
class RawConnection {
  public:
    explicit RawConnection(int port, const Via& via = {}) {
        uint32_t to = 0;
        uint32_t from = 0;
        socket = platform::openTcpSocket();
        connected = socket != platform::kInvalidSocket &&
                    platform::resolveIpv4(via.to.c_str(), to) &&
                    (via.from.empty() || (platform::resolveIpv4(via.from.c_str(), from) &&
                                          platform::bindIpv4(socket, from, 0))) &&
                    platform::connectIpv4(socket, to, static_cast<uint16_t>(port));
    }
    ~RawConnection() { close(); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    void close() {
        if (socket != platform::kInvalidSocket) {
            platform::closeSocket(socket);
            socket = platform::kInvalidSocket;
        }
    }

    bool send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            long n = platform::sendBytes(socket, bytes.data() + sent, bytes.size() - sent);
            if (n <= 0) {
                return false;
            }
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Reads until the text holds `part` or the peer closes, for up to 20 s.
    std::string readUntil(const std::string& part) {
        receiveUntil(socket, text, [&part](const std::string& received) {
            return received.find(part) != std::string::npos;
        });
        return text;
    }

    // Reads until the peer closes, for up to 20 s.
    std::string readAll() {
        receiveUntil(socket, text, [](const std::string&) { return false; });
        return text;
    }

    // Whether something (data or the close) is there to read within the time.
    bool readableWithin(int timeoutMs) { return platform::waitReadable(socket, timeoutMs); }

    platform::SocketHandle handle() const { return socket; }
    bool connected = false;

  private:
    platform::SocketHandle socket = platform::kInvalidSocket;
    std::string text;
};

struct HttpAnswer {
    int status = -1;  // -1: no answer
    std::string head;
    std::string body;

    // The value of a header of the answer (name in any case), or "".
    std::string header(const std::string& name) const {
        std::string lowerHead = lowered(head);
        std::string key = "\r\n" + lowered(name) + ":";
        std::size_t at = lowerHead.find(key);
        if (at == std::string::npos) {
            return "";
        }
        std::size_t start = at + key.size();
        std::size_t end = head.find("\r\n", start);
        std::string value = head.substr(start, end - start);
        value.erase(0, value.find_first_not_of(' '));
        return value;
    }

    static std::string lowered(std::string s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    }
};

inline std::string requestText(int port, const std::string& method, const std::string& target,
                               const Headers& headers, const std::string& body,
                               bool keepAlive = false) {
    std::string text = method + " " + target + " HTTP/1.1\r\n";
    bool hasHost = std::any_of(headers.begin(), headers.end(), [](const auto& h) {
        return HttpAnswer::lowered(h.first) == "host";
    });
    if (!hasHost) {
        text += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    }
    for (const auto& [name, value] : headers) {
        text += name + ": " + value + "\r\n";
    }
    if (method == "POST" || !body.empty()) {
        text +=
            "Content-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    }
    if (!keepAlive) {
        text += "Connection: close\r\n";
    }
    return text + "\r\n" + body;
}

inline HttpAnswer parseAnswer(const std::string& text) {
    HttpAnswer answer;
    std::size_t end = text.find("\r\n\r\n");
    if (text.compare(0, 9, "HTTP/1.1 ") != 0 || end == std::string::npos) {
        return answer;
    }
    answer.status = std::stoi(text.substr(9, 3));
    answer.head = text.substr(0, end + 2);
    answer.body = text.substr(end + 4);
    return answer;
}

// One request on a connection of its own; the answer as read until the server closes.
inline HttpAnswer httpRequest(int port, const std::string& method, const std::string& target,
                              const Headers& headers = {}, const std::string& body = "",
                              const Via& via = {}) {
    RawConnection connection(port, via);
    if (!connection.connected ||
        !connection.send(requestText(port, method, target, headers, body))) {
        return {};
    }
    return parseAnswer(connection.readAll());
}

inline HttpAnswer post(int port, const std::string& body, const Headers& headers = {},
                       const Via& via = {}) {
    return httpRequest(port, "POST", "/key", headers, body, via);
}

// An event stream read on a thread of its own, as a browser's EventSource reads it.
class EventStream {
  public:
    explicit EventStream(int port, const Headers& headers = {}, const Via& via = {})
        : connection(port, via) {
        connection.send(requestText(port, "GET", "/events", headers, "", true));
        reader = std::thread([this] {
            while (!stopping) {
                if (!platform::waitReadable(connection.handle(), 50)) {
                    continue;
                }
                char buffer[4096];
                long n = platform::receiveBytes(connection.handle(), buffer, sizeof buffer);
                std::lock_guard<std::mutex> lock(m);
                if (n <= 0) {
                    break;
                }
                text.append(buffer, static_cast<std::size_t>(n));
                changed.notify_all();
            }
            std::lock_guard<std::mutex> lock(m);
            ended = true;
            changed.notify_all();
        });
    }
    ~EventStream() {
        stopping = true;
        reader.join();
    }
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    // Waits up to 20 s for `part` at or after `from`; where it ends, or npos.
    std::size_t waitFor(const std::string& part, std::size_t from = 0) {
        std::unique_lock<std::mutex> lock(m);
        std::size_t at = std::string::npos;
        changed.wait_for(lock, std::chrono::seconds(20), [&] {
            at = text.find(part, from);
            return at != std::string::npos || ended;
        });
        return at == std::string::npos ? at : at + part.size();
    }

    // Whether the server ended the stream within the time.
    bool endedWithin(std::chrono::milliseconds time) {
        std::unique_lock<std::mutex> lock(m);
        return changed.wait_for(lock, time, [&] { return ended; });
    }

    // Waits up to 20 s for the server to end the stream.
    bool waitEnded() {
        std::unique_lock<std::mutex> lock(m);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return ended; });
    }

    std::string received() {
        std::lock_guard<std::mutex> lock(m);
        return text;
    }

  private:
    RawConnection connection;
    std::atomic<bool> stopping{false};
    std::thread reader;
    std::mutex m;
    std::condition_variable changed;
    std::string text;
    bool ended = false;
};

}  // namespace cdutest

namespace cdutest {

// The test network that tests/cdu/web/test_network.sh lays in a network namespace of its own:
// this computer's address on it and addresses of other machines, all on a veth link, so that
// the server sees clients that are not loopback. Empty where the suite runs without it.
struct TestNetwork {
    std::string own;                  // the address of the computer that runs tavisk-cdu
    std::vector<std::string> others;  // other machines of the network

    static TestNetwork get() {
        TestNetwork net;
        const char* text = std::getenv("TAVISK_TEST_NETWORK");
        std::string word;
        for (const char* c = text == nullptr ? "" : text;; ++c) {
            if (*c == ' ' || *c == '\0') {
                if (!word.empty()) {
                    (net.own.empty() ? net.own : net.others.emplace_back()) = word;
                }
                word.clear();
                if (*c == '\0') {
                    break;
                }
            } else {
                word += *c;
            }
        }
        return net;
    }
    bool up() const { return !own.empty() && others.size() >= 8; }
    // From the i-th other machine to this computer.
    Via from(std::size_t i) const { return Via{own, others.at(i)}; }
};

}  // namespace cdutest

// In a gtest case or SetUp: skips the case where the suite runs without the test network.
#define NEEDS_TEST_NETWORK(net)                                                              \
    if (!(net).up()) {                                                                       \
        GTEST_SKIP() << "needs the test network: run through tests/cdu/web/test_network.sh " \
                        "(as root)";                                                         \
    }
