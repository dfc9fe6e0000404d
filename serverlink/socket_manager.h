// The TCP link to the phone server on this computer, with its receive thread.
//
// Locking: sendPage runs under fmc::fmcLock(), held by its caller (the tick work holds it around
// update and sendPage). handleKey and the "req_page" rule take the lock themselves. Destroying
// the object never waits for the server; it may be done with or without the lock held.
//
// A connection the server ends stays ended unless the "Reconnect" setting is on: then the
// receive thread connects again as at the start and sends the current page at once.
//
// Sending never waits on the socket: a page goes into the outgoing queue and the socket, which
// is non-blocking, takes what it can at once; the receive thread writes the rest as the server
// reads. The queue has a lock of its own, held only around the queue and a non-blocking send.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "fmc/fmc.h"
#include "fmc/screen_line.h"
#include "platform/net.h"
#include "serverlink/incoming_texts.h"
#include "serverlink/outgoing_queue.h"

namespace serverlink {

constexpr uint16_t SERVER_PORT = 3001;
constexpr const char* kServerHost = "localhost";
constexpr std::size_t kReceiveBufferSize = 512;
// A chunk of exactly this size is dropped whole, and the part of a text held before it.
constexpr std::size_t kIgnoredChunkSize = 337;
constexpr std::chrono::milliseconds kConnectRetryPause{200};
constexpr std::chrono::milliseconds kPageRequestPause{500};
// Bytes after the last NUL of a receive wait this long for the rest of their text; then they are
// handled as one text, so a server that omits the NUL still works.
constexpr std::chrono::milliseconds kHeldTextWait{100};
// The receive thread looks at least this often for output that waits and for a stop.
constexpr std::chrono::milliseconds kWakeInterval{50};
// How long a key tries for the FMC lock at once before it waits in steps.
constexpr std::chrono::microseconds kLockSpin{200};
// Kernel send buffer of the link: some ten full pages. A larger one only piles up pages that
// are old by the time a slow server reads them; the outgoing queue keeps the newest instead.
constexpr int kSendBufferSize = 16 * 1024;

// Page buffers hold the longest message either look can build: every field at its full width.
namespace limits {
constexpr std::size_t kTitle = sizeof(fmc::FMC::title) - 1;
constexpr std::size_t kScratchRow = 51;  // scratchpad row, copied into a 52-byte buffer
constexpr std::size_t kLineText = sizeof(fmc::ScreenLine::text) - 1;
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
    // Puts the text in the outgoing queue (even when it equals the last one) and writes what
    // the socket takes now; false when it cannot go out (no socket, too long, a send error).
    virtual bool sendText(const char* text);
    virtual void onReceive(const char* text);
    virtual void sendPage(bool force) = 0;
    virtual bool initSocket();
    virtual void handleKey(const char* text) = 0;

    std::atomic<bool> threadRunning{false};
    std::atomic<bool> connected{false};
    bool created = false;

    // The message the wire ends with once the queue is written ("" before the first): the
    // last page handed to the link. Read under fmc::fmcLock().
    const char* lastSent();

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

    // Queues pageBuffer, just built by the look (length characters), when force is set or it
    // differs from the last page queued, and writes what the socket takes now. Caller holds
    // fmc::fmcLock().
    void sendBuiltPage(bool force, std::size_t length);
    char pageBuffer[kPageBufferSize] = {};

    // One received chunk (one receive, at most kReceiveBufferSize bytes): dropped whole, with
    // the bytes held from before it, when it is kIgnoredChunkSize long; else its bytes join
    // those held from the last chunk and every text they complete goes to onReceive in order.
    // Bytes after the last NUL are held. True when a new held part began with this chunk.
    bool onChunk(const char* bytes, std::size_t length);
    // The held bytes, which nothing completed in time, go to onReceive as one text.
    void onHeldTimeout();
    bool holdingText() const { return incoming.holding(); }

    uint16_t port;

  private:
    void receiveLoop();
    // Connects, retrying until it succeeds or the object is stopped; true when connected.
    bool connectToServer();
    // After a lost connection, when the setting asks for it: a fresh socket to connect with and
    // nothing kept of the old connection. False when the object is being stopped.
    bool renewSocket();
    // Once connected again: the page shown now, forced, as the server has none.
    void resendPage();
    // Receives and writes queued output until the connection ends or the object is stopped.
    void exchange();
    // A text of the server to onReceive, unless the object is being stopped.
    void handOver(const char* text);
    // Writes what the socket takes of the queue; caller holds outMutex.
    FlushResult flushLocked();
    void flushOutgoing();
    bool outputWaiting();
    // Waits the pause unless the object is being stopped; false when stopping.
    bool pause(std::chrono::milliseconds duration);
    bool isStopping();

    std::mutex outMutex;  // guards outgoing; taken after fmc::fmcLock(), never before
    OutgoingQueue<kPageBufferSize> outgoing;
    // Used by the receive thread only (and by tests before it connects).
    IncomingTexts<kReceiveBufferSize> incoming;

    platform::SocketHandle socketHandle = platform::kInvalidSocket;
    uint32_t hostAddress = 0;  // "localhost", IPv4, network byte order
    bool netStarted = false;   // one netStartup to be matched by closeConnection
    std::thread threadHandle;

    std::mutex stopMutex;  // guards stopping and the shutdown of socketHandle
    std::condition_variable stopWake;
    bool stopping = false;
};

}  // namespace serverlink
