// The web CDU's event stream as a browser reads it, through the HTTP library's client.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace cdutest {

// An event stream read by the library's client on a thread of its own.
class EventStream {
  public:
    explicit EventStream(int port) : client("127.0.0.1", port) {
        client.set_read_timeout(std::chrono::seconds(60));
        reader = std::thread([this] {
            client.Get("/events", [this](const char* data, std::size_t length) {
                std::lock_guard<std::mutex> lock(m);
                text.append(data, length);
                changed.notify_all();
                return true;
            });
            std::lock_guard<std::mutex> lock(m);
            ended = true;
            changed.notify_all();
        });
    }
    ~EventStream() {
        // A stop before the request is under way does not reach it: stop until it ends.
        std::unique_lock<std::mutex> lock(m);
        while (!ended) {
            lock.unlock();
            client.stop();
            lock.lock();
            changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return ended; });
        }
        lock.unlock();
        reader.join();
    }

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

    std::string received() {
        std::lock_guard<std::mutex> lock(m);
        return text;
    }

  private:
    httplib::Client client;
    std::thread reader;
    std::mutex m;
    std::condition_variable changed;
    std::string text;
    bool ended = false;
};

}  // namespace cdutest
