// The TCP link to the phone server on this computer, with its receive thread.
//
// Locking: sendPage runs under fmc::fmcLock(), held by its caller (the tick work holds it around
// update and sendPage). handleKey and the "req_page" rule take the lock themselves. Destroying
// the object never waits for the server; it may be done with or without the lock held.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/net.h"

namespace fmc {
class FMC;
}

namespace serverlink {

constexpr uint16_t SERVER_PORT = 3001;
constexpr const char* kServerHost = "localhost";
constexpr std::size_t kReceiveBufferSize = 512;
// A chunk of exactly this size is dropped whole.
constexpr std::size_t kIgnoredChunkSize = 337;
constexpr std::chrono::milliseconds kConnectRetryPause{200};
constexpr std::chrono::milliseconds kPageRequestPause{500};

// Page buffers hold the longest message either look can build: every field at its full width.
namespace limits {
constexpr std::size_t kTitle = 49;       // FMC::title holds 49 characters
constexpr std::size_t kScratchRow = 51;  // scratchpad row, copied into a 52-byte buffer
constexpr std::size_t kLineText = 51;    // ScreenLine::text holds 51 characters
constexpr std::size_t kColourText = 7;   // "#RRGGBB"
constexpr std::size_t kPageNumber = 21;  // "%u/%u" of two 32-bit values
constexpr std::size_t kAirbusMessage =
    5 + kTitle + 1 + kScratchRow + 2 + 2 + 24 * (1 + kColourText + 1 + kLineText);
constexpr std::size_t kBoeingMessage =
    5 + kTitle + 1 + kPageNumber + 1 + kScratchRow + 30 * (1 + kLineText) + 1;
}  // namespace limits
constexpr std::size_t kPageBufferSize =
    (limits::kAirbusMessage > limits::kBoeingMessage ? limits::kAirbusMessage
                                                     : limits::kBoeingMessage) +
    1;
static_assert(kPageBufferSize > limits::kAirbusMessage && kPageBufferSize > limits::kBoeingMessage,
              "a full page message and its NUL fit the page buffer");

class SocketManager {
  public:
    virtual ~SocketManager();
    SocketManager(const SocketManager&) = delete;
    SocketManager& operator=(const SocketManager&) = delete;

    virtual void reconnect();
    virtual void closeConnection();
    virtual bool sendText(const char* text);
    virtual void onReceive(const char* text);
    virtual void sendPage(bool force) = 0;
    virtual bool initSocket();
    virtual void handleKey(const char* text) = 0;

    std::atomic<bool> threadRunning{false};
    std::atomic<bool> connected{false};
    bool created = false;

    // The message sent last ("" before the first). Read under fmc::fmcLock().
    const char* lastSent() const { return lastSentPage; }

  protected:
    explicit SocketManager(uint16_t port);
    // Run by the most derived constructor once the object is complete.
    void start();
    // Ends the receive thread and waits for it; the most derived destructor calls it first so
    // the thread never dispatches into a half-destroyed object. Safe to call twice.
    void stop();

    // Takes fmc::fmcLock() unless the object is being stopped (then false and not locked), so
    // the receive thread cannot hold up a destruction done under that lock.
    bool lockFmc(std::unique_lock<std::mutex>& lock);

    // Both looks' key handling under the FMC lock: logs the text, drops it without an FMC, without
    // the "btn" prefix or for the other look ("Wrong DCG loaded"), else presses the key it names
    // and sends the page.
    void handleKeyMessage(const char* text, char lookLetter);
    // The FMC of this link's look, or null. Caller holds fmc::fmcLock().
    virtual fmc::FMC* lookFmc() = 0;

    // Sends pageBuffer, just built by the look (length characters), when force is set or it
    // differs from the message sent last. Caller holds fmc::fmcLock().
    void sendBuiltPage(bool force, std::size_t length);
    char pageBuffer[kPageBufferSize] = {};

    // One received chunk (at most kReceiveBufferSize bytes are read): dropped whole when it is
    // kIgnoredChunkSize long, else every NUL-terminated text in it goes to onReceive in order,
    // a trailing part without NUL as one more text. Empty texts carry nothing and are skipped.
    void onChunk(const char* bytes, std::size_t length);

    uint16_t port;

  private:
    void receiveLoop();
    // Waits the pause unless the object is being stopped; false when stopping.
    bool pause(std::chrono::milliseconds duration);
    bool isStopping();

    char lastSentPage[kPageBufferSize] = {};

    platform::SocketHandle socketHandle = platform::kInvalidSocket;
    uint32_t hostAddress = 0;  // "localhost", IPv4, network byte order
    bool netStarted = false;   // one netStartup to be matched by closeConnection
    std::thread threadHandle;

    std::mutex stopMutex;  // guards stopping and the shutdown of socketHandle
    std::condition_variable stopWake;
    bool stopping = false;
};

}  // namespace serverlink
