// tavisk-cdu as a program: listens, dumps what it receives, sends key words given on the command
// line and on standard input (which may be a pipe, empty or closed), and ends when told.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/net.h"
#include "tests/support/system.h"

namespace {

using namespace std::chrono_literals;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs tavisk-cdu with a port of its own choice; the test plays the gauge.
class CduProgram {
  public:
    using Input = testsupport::ChildProcess::Input;

    CduProgram(std::vector<std::string> arguments, Input input, const std::string& text = "")
        : errors(freshFile("cdu_stderr_" + std::to_string(++counter) + ".txt")),
          program(TAVISK_CDU_PATH, withPort(std::move(arguments)), errors, input, text) {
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
    }

    // Connects as the gauge once the program has said where it listens.
    bool connect() {
        auto end = std::chrono::steady_clock::now() + 20s;
        std::string marker = "listening on 127.0.0.1:";
        while (std::chrono::steady_clock::now() < end) {
            std::string text = readFile(errors);
            std::size_t at = text.find(marker);
            if (at != std::string::npos && text.find(',', at) != std::string::npos) {
                int port = std::stoi(text.substr(at + marker.size()));
                uint32_t loopback = 0;
                client = platform::openTcpSocket();
                return platform::resolveIpv4("127.0.0.1", loopback) &&
                       platform::connectIpv4(client, loopback, static_cast<uint16_t>(port));
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // Something came from the program within the time.
    bool anythingWithin(int timeoutMs) { return platform::waitReadable(client, timeoutMs); }

    bool send(const std::string& bytes) {
        return platform::sendBytes(client, bytes.data(), bytes.size()) ==
               static_cast<long>(bytes.size());
    }

    // Reads until `count` NUL-terminated texts came, or 20 s.
    std::string keys(int count) {
        std::string got;
        auto end = std::chrono::steady_clock::now() + 20s;
        while (std::count(got.begin(), got.end(), '\0') < count &&
               std::chrono::steady_clock::now() < end) {
            if (!platform::waitReadable(client, 100)) {
                continue;
            }
            char buffer[256];
            long n = platform::receiveBytes(client, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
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
    // A file of an earlier run must not show its port before the program has written its own.
    static std::string freshFile(const std::string& name) {
        std::string path = ::testing::TempDir() + name;
        std::remove(path.c_str());
        return path;
    }
    static std::vector<std::string> withPort(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--port", "0"});
        return arguments;
    }

    static inline int counter = 0;
    std::string errors;
    testsupport::ChildProcess program;
    bool netStarted = false;
    platform::SocketHandle client = platform::kInvalidSocket;
};

const std::string kPage = "PAGE:MENU:::" + std::string(":#00FF00!<FMC") + ":#00FF00!" +
                          ":#00FF00!:#00FF00!:#00FF00!:#00FF00!:#00FF00!:#00FF00!:#00FF00!" +
                          ":#00FF00!:#00FF00!:#00FF00!:#FFFFFF!:#FFFFFF!:#FFFFFF!:#FFFFFF!" +
                          ":#FFFFFF!:#FFFFFF!:#FFFFFF!:#FFFFFF!:#FFFFFF!:#FFFFFF!:#FFFFFF!" +
                          ":#FFFFFF!";

TEST(CduProgram, DumpsPagesAndSendsCommandLineKeysAfterTheFirstPage) {
    CduProgram cdu({"--dump", "--once", "--exit-after", "60", "--key-pause", "10", "--keys",
                    "A lsk1 req_page"},
                   CduProgram::Input::Empty);
    ASSERT_TRUE(cdu.connect());
    EXPECT_FALSE(cdu.anythingWithin(300));  // no keys before the gauge has shown a page
    ASSERT_TRUE(cdu.send(kPage + '\0'));
    EXPECT_EQ(cdu.keys(3), std::string("btnA_A\0btnA_lsk1\0req_page\0", 26));
    // A message split across two sends is still one.
    ASSERT_TRUE(cdu.send("PAGE:MENU:A::"));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(cdu.send(std::string("D\0", 2)));
    cdu.hangUp();
    EXPECT_EQ(cdu.finish(), kPage + "\nPAGE:MENU:A::D\n");
    EXPECT_EQ(cdu.status, 0);
}

TEST(CduProgram, SendsKeyWordsReadFromAPipeOnceTheGaugeIsThere) {
    CduProgram cdu({"--dump", "--look", "boeing", "--once", "--exit-after", "60"},
                   CduProgram::Input::Text, "initref  lsk2\n\tB del\n");
    ASSERT_TRUE(cdu.connect());
    EXPECT_EQ(cdu.keys(4), std::string("btnB_initref\0btnB_lsk2\0btnB_B\0btnB_del\0", 39));
    cdu.hangUp();
    EXPECT_EQ(cdu.finish(), "");
    EXPECT_EQ(cdu.status, 0);
}

TEST(CduProgram, EndsAfterItsTimeWithStandardInputClosed) {
    auto start = std::chrono::steady_clock::now();
    CduProgram cdu({"--dump", "--exit-after", "1"}, CduProgram::Input::Closed);
    ASSERT_TRUE(cdu.connect());
    ASSERT_TRUE(cdu.send(kPage + '\0'));
    EXPECT_EQ(cdu.finish(), kPage + "\n");
    EXPECT_EQ(cdu.status, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);
}

TEST(CduProgram, RefusesUnknownOptions) {
    const std::vector<std::vector<std::string>> refused = {
        {"--look", "airline"}, {"--port", "70000"}, {"--exit-after", "soon"}, {"--what"}};
    for (const std::vector<std::string>& arguments : refused) {
        CduProgram cdu(arguments, CduProgram::Input::Empty);
        EXPECT_EQ(cdu.finish(), "");
        EXPECT_NE(cdu.status, 0) << arguments[0];
    }
}

}  // namespace
