// Collects the lines a log hands to its sink (gauge::setLogSink, updater::setLogSink) for the
// life of the object, from any thread. Works the same on every platform, unlike capturing a
// stream: on Windows the logs go to the debugger output.
#pragma once

#include <mutex>
#include <string>

namespace testsupport {

class LogCapture {
  public:
    using Install = void (*)(void (*)(const char* line));

    explicit LogCapture(Install install) : install_(install) {
        take();
        install_(&LogCapture::collect);
    }
    ~LogCapture() { install_(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines collected since the start or the last take, each followed by '\n'.
    std::string take() {
        std::lock_guard<std::mutex> lock(mutex());
        std::string text;
        text.swap(buffer());
        return text;
    }

  private:
    static void collect(const char* line) {
        std::lock_guard<std::mutex> lock(mutex());
        buffer().append(line).append(1, '\n');
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::string& buffer() {
        static std::string text;
        return text;
    }

    Install install_;
};

}  // namespace testsupport
