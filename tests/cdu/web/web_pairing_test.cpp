// Pairing in this process: keys, cookies and codes as pure pieces, the key file, and the server
// as browsers of the test network meet it (tests/cdu/web/test_network.sh): a browser pairs once
// with a single-use code and keeps the lasting key in a cookie named for the port; the pairing
// page and its forgetting are this computer's alone; strangers cannot crowd out a paired browser.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cdu/web/pairing_key.h"
#include "cdu/web/web_assets.h"
#include "cdu/web/web_pairing.h"
#include "cdu/web/web_server.h"
#include "cdu/web/web_setup.h"
#include "platform/addresses.h"
#include "platform/net.h"
#include "tests/cdu/web/http_client.h"
#include "tests/support/system.h"
#include "tests/support/wait.h"

namespace {

using namespace std::chrono_literals;
using cdu::KeyResult;
using cdu::Look;
using cdu::Pairing;
using cdu::PairingCodes;
using cdutest::EventStream;
using cdutest::Headers;
using cdutest::HttpAnswer;
using cdutest::TestNetwork;
using cdutest::Via;
namespace fs = std::filesystem;

const std::string kKey = "00112233445566778899aabbccddeeff";

TEST(CduWebPairing, ReadsKeysCookiesAndQueriesWhole) {
    EXPECT_TRUE(cdu::sameKey("0123456789abcdef", "0123456789abcdef"));
    for (const char* other :
         {"0123456789abcdeF", "1123456789abcdef", "0123456789abcde", "0123456789abcdef0", ""}) {
        EXPECT_FALSE(cdu::sameKey("0123456789abcdef", other)) << other;
    }
    EXPECT_EQ(cdu::pairCookieName(3002), "tavisk_pair_3002");
    EXPECT_EQ(cdu::cookieValue("a=1; tavisk_pair_3002=KEY; b=2", "tavisk_pair_3002").value_or("-"),
              "KEY");
    EXPECT_FALSE(cdu::cookieValue("xtavisk_pair=KEY; tavisk_pairx=K; tavisk_pair_30021=K",
                                  "tavisk_pair_3002"));
    EXPECT_EQ(cdu::cookieValues("p=1; q=2; p=3 ;p= 4", "p"),
              (std::vector<std::string_view>{"1", "3", "4"}));
    EXPECT_EQ(cdu::queryValue("x=1&pair=abc", "pair").value_or("-"), "abc");
    EXPECT_FALSE(cdu::queryValue("repair=abc", "pair"));

    auto one = cdu::makePairKey();
    auto two = cdu::makePairKey();
    ASSERT_TRUE(one && two);
    EXPECT_TRUE(cdu::isPairKey(*one));  // 128 bits as 32 hex digits
    EXPECT_NE(*one, *two);
    for (const char* notAKey :
         {"", "00112233445566778899aabbccddeef", "00112233445566778899aabbccddeeff0",
          "00112233445566778899AABBCCDDEEFF", "0011223344556677889xaabbccddeeff"}) {
        EXPECT_FALSE(cdu::isPairKey(notAKey)) << notAKey;
    }
}

TEST(CduWebPairing, TellsWhereARequestStands) {
    const std::string name = "tavisk_pair_3002";
    struct Case {
        const char* what;
        bool loopback;
        std::vector<std::string> cookies;
        Pairing pairing;
    };
    const std::string other = "ffeeddccbbaa99887766554433221100";
    const Case cases[] = {
        {"this computer", true, {}, Pairing::Local},
        {"this computer, an old cookie", true, {name + "=" + other}, Pairing::Local},
        {"no cookie", false, {}, Pairing::Unpaired},
        {"other cookies", false, {"a=b; tavisk_pair=" + kKey}, Pairing::Unpaired},
        {"the key", false, {"a=b; " + name + "=" + kKey}, Pairing::Paired},
        {"an old key", false, {name + "=" + other}, Pairing::Stale},
        {"an empty one", false, {name + "="}, Pairing::Stale},
        // Another service of this computer set one for a longer path: the browser sends it
        // first.
        {"a tossed cookie first",
         false,
         {name + "=" + other + "; " + name + "=" + kKey},
         Pairing::Paired},
        {"in a second Cookie header", false, {"a=b", name + "=" + kKey}, Pairing::Paired},
        {"the key of another port", false, {"tavisk_pair_3003=" + kKey}, Pairing::Unpaired},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> headers(c.cookies.begin(), c.cookies.end());
        EXPECT_EQ(cdu::pairingOf(c.loopback, headers, name, kKey), c.pairing) << c.what;
    }
    // A flood of cookies is looked at only so far.
    std::string many;
    for (int i = 0; i < 100; ++i) {
        many += name + "=" + other + "; ";
    }
    std::string manyThenKey = many + name + "=" + kKey;
    EXPECT_EQ(cdu::pairingOf(false, {manyThenKey}, name, kKey), Pairing::Stale);
    EXPECT_STREQ(cdu::pairingName(Pairing::Stale), "stale");
    EXPECT_STREQ(cdu::pairingName(Pairing::Local), "local");
}

TEST(CduWebPairing, ACodePairsOnce) {
    PairingCodes codes;
    auto now = PairingCodes::Clock::now();
    auto console = codes.make(PairingCodes::Kind::Console, now);
    auto page = codes.make(PairingCodes::Kind::Page, now);
    ASSERT_TRUE(console && page);
    EXPECT_EQ(console->size(), 16u);
    EXPECT_NE(*console, *page);
    EXPECT_EQ(codes.use(*page, now), PairingCodes::Kind::Page);
    EXPECT_FALSE(codes.use(*page, now));  // used up
    EXPECT_FALSE(codes.live(*page, now));
    EXPECT_FALSE(codes.use("", now));
    EXPECT_FALSE(codes.use(console->substr(1), now));
    // The console's lasts until used, also long after; a new one ends it.
    EXPECT_TRUE(codes.live(*console, now + 24h));
    auto next = codes.make(PairingCodes::Kind::Console, now);
    ASSERT_TRUE(next);
    EXPECT_FALSE(codes.use(*console, now));
    EXPECT_EQ(codes.use(*next, now + 48h), PairingCodes::Kind::Console);
    // The page's last a while, and only the newest few.
    auto old = codes.make(PairingCodes::Kind::Page, now);
    ASSERT_TRUE(old);
    EXPECT_TRUE(codes.live(*old, now + PairingCodes::kPageCodeLife - 1s));
    EXPECT_FALSE(codes.use(*old, now + PairingCodes::kPageCodeLife));
    std::vector<std::string> made;
    for (std::size_t i = 0; i < PairingCodes::kMaxPageCodes + 1; ++i) {
        made.push_back(*codes.make(PairingCodes::Kind::Page, now));
    }
    EXPECT_FALSE(codes.live(made.front(), now));
    EXPECT_TRUE(codes.live(made.back(), now));
    EXPECT_TRUE(codes.live(made[1], now));
    codes.clear();
    EXPECT_FALSE(codes.live(made.back(), now));
}

TEST(CduWebPairing, NamesTheMachinesAddressesAndNames) {
    const std::vector<std::string> own = {"192.168.1.20", "10.0.0.5", "127.0.0.1"};
    cdu::WebOptions any = cdu::webOptions("0.0.0.0", own, "FlightPC", kKey);
    EXPECT_EQ(any.pairKey, kKey);
    EXPECT_EQ(any.pairHosts, (std::vector<std::string>{"192.168.1.20", "10.0.0.5"}));
    EXPECT_EQ(any.ownHosts, (std::vector<std::string>{"192.168.1.20", "10.0.0.5", "127.0.0.1",
                                                      "flightpc", "flightpc.local"}));
    cdu::WebOptions one = cdu::webOptions("192.168.1.20", own, "", kKey);
    EXPECT_EQ(one.pairHosts, std::vector<std::string>{"192.168.1.20"});
    EXPECT_EQ(one.ownHosts, std::vector<std::string>{"192.168.1.20"});
    cdu::WebOptions loopback = cdu::webOptions("127.0.0.1", own, "flightpc", "");
    EXPECT_TRUE(loopback.pairHosts.empty());
    EXPECT_TRUE(loopback.ownHosts.empty());
    EXPECT_TRUE(loopback.pairKey.empty());
}

TEST(CduWebPairing, KnowsTheMachinesOwnAddressesAndName) {
    std::vector<std::string> own = platform::ownIpv4Addresses();
    // Loopback is up wherever the suites run, and comes after every other address.
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.back(), "127.0.0.1");
    bool loopbackSeen = false;
    for (const std::string& address : own) {
        uint32_t parsed = 0;
        EXPECT_TRUE(platform::resolveIpv4(address.c_str(), parsed)) << address;
        EXPECT_EQ(std::count(address.begin(), address.end(), '.'), 3) << address;
        EXPECT_FALSE(loopbackSeen && !cdu::isLoopbackHost(address)) << address;
        loopbackSeen = loopbackSeen || cdu::isLoopbackHost(address);
    }
    const TestNetwork net = TestNetwork::get();
    if (net.up()) {
        EXPECT_NE(std::find(own.begin(), own.end(), net.own), own.end());
    }
    const std::string name = platform::ownHostName();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find('.'), std::string::npos) << name;
    EXPECT_EQ(
        std::count_if(name.begin(), name.end(), [](unsigned char c) { return std::isupper(c); }), 0)
        << name;
}

TEST(CduWebPairing, BeyondLoopbackNoServerStartsWithoutAKey) {
    cdu::WebServer server(Look::Airbus,
                          [](const std::string&, const std::string&) { return KeyResult::Queued; });
    std::string error;
    EXPECT_FALSE(server.start({"0.0.0.0", 0}, error));
    EXPECT_NE(error.find("no pairing key"), std::string::npos) << error;
}

// A folder of its own for each key-file case.
class KeyFolder {
  public:
    KeyFolder() {
        folder = fs::path(::testing::TempDir()) /
                 ("pairing-key-" + std::to_string(++counter) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~KeyFolder() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string path(const std::string& name = "pairing.key") const {
        return testsupport::utf8Path(folder / name);
    }
    void write(const std::string& text, const std::string& name = "pairing.key") const {
        std::ofstream(folder / name, std::ios::binary) << text;
    }
    std::string read(const std::string& name = "pairing.key") const {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Nothing but the key file itself: no half-written file beside it.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder)) {
            out.push_back(entry.path().filename().string());
        }
        return out;
    }
    fs::path folder;
    static inline int counter = 0;
};

TEST(CduWebPairingKey, KeepsAKeyAndReplacesWhatIsNone) {
    struct Case {
        const char* what;
        std::string content;  // "-": no file
        bool kept;            // the key in the file is the key
        const char* says;     // part of the message, or "" for none
    };
    const Case cases[] = {
        {"missing", "-", false, "a new pairing key is kept in"},
        {"valid", kKey + "\n", true, ""},
        {"valid, no line end", kKey, true, ""},
        {"valid, CR LF", kKey + "\r\n", true, ""},
        {"damaged", "not a key of ours, but text\n", false, "is damaged"},
        {"empty", "", false, "is damaged"},
        {"too short", kKey.substr(1) + "\n", false, "is damaged"},
        {"upper case", "00112233445566778899AABBCCDDEEFF\n", false, "is damaged"},
        {"two keys", kKey + "\n" + kKey + "\n", false, "too long"},
        {"huge", std::string(100000, 'a'), false, "too long"},
        {"binary", std::string("\0\xff\x01", 3) + kKey.substr(3), false, "is damaged"},
    };
    for (const Case& c : cases) {
        KeyFolder folder;
        if (c.content != "-") {
            folder.write(c.content);
#ifndef _WIN32
            fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_write);
#endif
        }
        cdu::StoredKey stored = cdu::loadPairingKey(folder.path());
        ASSERT_TRUE(cdu::isPairKey(stored.key)) << c.what;
        EXPECT_EQ(stored.key == kKey, c.kept) << c.what;
        EXPECT_EQ(folder.read(), stored.key + (c.kept ? c.content.substr(32) : "\n")) << c.what;
        EXPECT_EQ(folder.names(), std::vector<std::string>{"pairing.key"}) << c.what;
        if (std::string(c.says).empty()) {
            EXPECT_EQ(stored.message, "") << c.what;
        } else {
            EXPECT_NE(stored.message.find(c.says), std::string::npos)
                << c.what << ": " << stored.message;
            EXPECT_NE(stored.message.find(folder.path()), std::string::npos) << stored.message;
        }
#ifndef _WIN32
        EXPECT_EQ(fs::status(folder.path()).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << c.what;
#endif
        // Read again: the same key, nothing more to say.
        cdu::StoredKey again = cdu::loadPairingKey(folder.path());
        EXPECT_EQ(again.key, stored.key) << c.what;
        EXPECT_EQ(again.message, "") << c.what;
    }
}

#ifndef _WIN32
TEST(CduWebPairingKey, AKeyOthersCanReadIsReplaced) {
    for (fs::perms open : {fs::perms::group_read, fs::perms::others_read, fs::perms::others_write,
                           fs::perms::group_exec}) {
        KeyFolder folder;
        folder.write(kKey + "\n");
        fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_write | open);
        cdu::StoredKey stored = cdu::loadPairingKey(folder.path());
        ASSERT_TRUE(cdu::isPairKey(stored.key));
        EXPECT_NE(stored.key, kKey);
        EXPECT_NE(stored.message.find("other users of this computer can read"), std::string::npos)
            << stored.message;
        EXPECT_EQ(folder.read(), stored.key + "\n");
        EXPECT_EQ(fs::status(folder.path()).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    // A link in its place may lead anywhere: not taken for the key either.
    KeyFolder folder;
    folder.write(kKey + "\n", "elsewhere");
    fs::permissions(folder.path("elsewhere"), fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(folder.path("elsewhere"), folder.path());
    cdu::StoredKey stored = cdu::loadPairingKey(folder.path());
    EXPECT_NE(stored.key, kKey);
    EXPECT_FALSE(fs::is_symlink(folder.path()));
    EXPECT_EQ(folder.read("elsewhere"), kKey + "\n");
}
#endif

TEST(CduWebPairingKey, WithoutAWritableFolderTheKeyLastsWhileTheProgramRuns) {
    KeyFolder folder;
    folder.write("a file where the settings folder should be");
    const std::string path = folder.path() +
                             (folder.path().find('\\') != std::string::npos ? "\\" : "/") +
                             "pairing.key";
    cdu::StoredKey stored = cdu::loadPairingKey(path);
    EXPECT_TRUE(cdu::isPairKey(stored.key));
    EXPECT_NE(stored.message.find("cannot keep the pairing key in " + path), std::string::npos)
        << stored.message;
    EXPECT_NE(stored.message.find("must pair again when tavisk-cdu restarts"), std::string::npos);
    // A folder where the file should be: it cannot be read, nor replaced.
    KeyFolder other;
    fs::create_directories(fs::path(other.path()) / "inside");
    cdu::StoredKey folderThere = cdu::loadPairingKey(other.path());
    EXPECT_TRUE(cdu::isPairKey(folderThere.key));
    EXPECT_NE(folderThere.message.find("cannot read the pairing key"), std::string::npos)
        << folderThere.message;
    EXPECT_NE(folderThere.message.find("cannot keep the pairing key"), std::string::npos)
        << folderThere.message;
}

TEST(CduWebPairingKey, ReplacingMakesANewKeyAndSaysSo) {
    KeyFolder folder;
    folder.write(kKey + "\n");
    cdu::StoredKey stored = cdu::replacePairingKey(folder.path());
    EXPECT_TRUE(cdu::isPairKey(stored.key));
    EXPECT_NE(stored.key, kKey);
    EXPECT_EQ(folder.read(), stored.key + "\n");
    EXPECT_NE(stored.message.find("every paired tablet is forgotten"), std::string::npos);
    EXPECT_EQ(cdu::loadPairingKey(folder.path()).key, stored.key);
}

// A key that cannot be written is not said to forget anything: the file keeps the old key.
TEST(CduWebPairingKey, AReplacementThatCannotBeWrittenClaimsNothing) {
    KeyFolder folder;
    folder.write(kKey + "\n");
    // A folder of that name in the file's place (the next start still finds it there): the new
    // key cannot take its place.
    KeyFolder blocked;
    fs::create_directories(fs::path(blocked.path()) / "inside");
    const std::string notAFolder = folder.path() +
                                   (folder.path().find('\\') != std::string::npos ? "\\" : "/") +
                                   "pairing.key";
    for (const std::string& path : {blocked.path(), notAFolder}) {
        cdu::StoredKey stored = cdu::replacePairingKey(path);
        EXPECT_TRUE(cdu::isPairKey(stored.key)) << path;
        EXPECT_FALSE(stored.kept) << path;
        EXPECT_EQ(stored.message.find("forgotten"), std::string::npos) << stored.message;
        EXPECT_EQ(
            stored.message.rfind("tavisk-cdu: cannot write a new pairing key to " + path + " (", 0),
            0u)
            << stored.message;
    }
    EXPECT_EQ(folder.read(), kKey + "\n");
    // Written, it is kept and says so.
    cdu::StoredKey replaced = cdu::replacePairingKey(folder.path());
    EXPECT_TRUE(replaced.kept);
    EXPECT_EQ(folder.read(), replaced.key + "\n");
}

TEST(CduWebPairingKey, TwoStartingAtOnceAgreeOnOneWholeKey) {
    for (int round = 0; round < 20; ++round) {
        KeyFolder folder;
        std::vector<std::string> keys(6);
        std::atomic<int> ready{0};
        std::vector<std::thread> starts;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            starts.emplace_back([&, i] {
                ++ready;
                while (ready < static_cast<int>(keys.size())) {
                }
                keys[i] = cdu::loadPairingKey(folder.path()).key;
            });
        }
        for (auto& t : starts) {
            t.join();
        }
        for (const std::string& key : keys) {
            EXPECT_EQ(key, keys.front()) << "round " << round;
        }
        EXPECT_EQ(folder.read(), keys.front() + "\n");
        EXPECT_EQ(folder.names(), std::vector<std::string>{"pairing.key"});
    }
}

TEST(CduWebPairingKey, LivesInTheSettingsFolder) {
    const std::string path = cdu::pairingKeyPath();
#ifdef _WIN32
    // The user's application data, as the shell names it.
    EXPECT_NE(path.find("\\TaviskMobile\\pairing.key"), std::string::npos) << path;
    EXPECT_NE(path.find("AppData\\Roaming"), std::string::npos) << path;
#else
    KeyFolder folder;
    testsupport::setEnvironment("XDG_CONFIG_HOME", folder.path("config").c_str());
    EXPECT_EQ(cdu::pairingKeyPath(), folder.path("config") + "/TaviskMobile/pairing.key");
    testsupport::setEnvironment("XDG_CONFIG_HOME", nullptr);
    const char* home = std::getenv("HOME");
    if (home != nullptr) {
        EXPECT_EQ(cdu::pairingKeyPath(), std::string(home) + "/.config/TaviskMobile/pairing.key");
    }
    (void)path;
#endif
}

// A server on every address with a key, reached from the test network; it records the console's
// pairing addresses and how often it forgot.
class NetworkCdu {
  public:
    explicit NetworkCdu(const TestNetwork& net, cdu::WebOptions options = {}) : net(net) {
        options.pairKey = kKey;
        options.ownHosts = {net.own, "flightpc", "flightpc.local"};
        options.pairHosts = {net.own};
        options.forgetTablets = [this] {
            std::lock_guard<std::mutex> lock(m);
            ++forgotten;
            return cdu::NewPairKey{*cdu::makePairKey(), keysKept};
        };
        options.announce = [this](const std::vector<std::string>& addresses) {
            std::lock_guard<std::mutex> lock(m);
            announced.push_back(addresses);
        };
        server = std::make_unique<cdu::WebServer>(
            Look::Airbus,
            [this](const std::string& word, const std::string&) {
                std::lock_guard<std::mutex> lock(m);
                words.push_back(word);
                return KeyResult::Queued;
            },
            std::move(options));
        std::string error;
        started = server->start({"0.0.0.0", 0}, error);
        EXPECT_TRUE(started) << error;
    }

    int port() const { return server->port(); }
    std::string host() const { return net.own + ":" + std::to_string(port()); }
    std::string cookieName() const { return "tavisk_pair_" + std::to_string(port()); }

    // A request from the i-th other machine, naming this computer by its address.
    HttpAnswer from(std::size_t i, const std::string& method, const std::string& target,
                    Headers headers = {}, const std::string& body = "") {
        if (std::none_of(headers.begin(), headers.end(),
                         [](const auto& h) { return h.first == "Host"; })) {
            headers.insert(headers.begin(), {"Host", host()});
        }
        return cdutest::httpRequest(port(), method, target, headers, body, net.from(i));
    }
    // The same from this computer's own browser, over loopback.
    HttpAnswer local(const std::string& method, const std::string& target, Headers headers = {}) {
        return cdutest::httpRequest(port(), method, target, headers);
    }

    // The code of the console's newest pairing address.
    std::string consoleCode() {
        std::lock_guard<std::mutex> lock(m);
        if (announced.empty() || announced.back().empty()) {
            return "";
        }
        const std::string& address = announced.back().front();
        return address.substr(address.find("?pair=") + 6);
    }
    std::size_t announcements() {
        std::lock_guard<std::mutex> lock(m);
        return announced.size();
    }
    // A new code of the pairing page.
    std::string pageCode() {
        HttpAnswer made = local("POST", "/pair/code");
        std::size_t at = made.body.find("\"code\":\"");
        return at == std::string::npos ? "" : made.body.substr(at + 8, 16);
    }

    // Opens the pairing address from the i-th machine: the cookie it got ("name=value"), or "".
    std::string pair(std::size_t i, const std::string& code, Headers headers = {}) {
        HttpAnswer answer = from(i, "GET", "/?pair=" + code, headers);
        if (answer.status != 303) {
            return "";
        }
        std::string cookie = answer.header("Set-Cookie");
        return cookie.substr(0, cookie.find(';'));
    }

    int forgets() {
        std::lock_guard<std::mutex> lock(m);
        return forgotten;
    }
    // Whether the new keys that forgetting makes are kept for the next start.
    void keepKeys(bool kept) {
        std::lock_guard<std::mutex> lock(m);
        keysKept = kept;
    }

    const TestNetwork& net;
    std::unique_ptr<cdu::WebServer> server;
    bool started = false;

  private:
    std::mutex m;
    std::vector<std::vector<std::string>> announced;
    std::vector<std::string> words;
    int forgotten = 0;
    bool keysKept = true;
};

TEST(CduWebPairingNetwork, ABrowserPairsOnceWithACodeAndKeepsTheKey) {
    const TestNetwork net = TestNetwork::get();
    NEEDS_TEST_NETWORK(net);
    NetworkCdu web(net);
    ASSERT_TRUE(web.started);
    // The console got a pairing address for the computer's network address, with a code that
    // is not the key.
    ASSERT_EQ(web.announcements(), 1u);
    const std::string code = web.consoleCode();
    ASSERT_EQ(code.size(), 16u);
    EXPECT_EQ(kKey.find(code), std::string::npos);

    // Unpaired, a browser of the network sees the page but cannot press a key or see the screen.
    EXPECT_EQ(web.from(0, "GET", "/").status, 200);
    EXPECT_EQ(web.from(0, "POST", "/key", {}, "A").status, 401);
    EXPECT_EQ(web.from(0, "GET", "/events").status, 401);

    HttpAnswer paired = web.from(0, "GET", "/?pair=" + code);
    ASSERT_EQ(paired.status, 303);
    EXPECT_EQ(paired.header("Location"), "/");
    const std::string setCookie = paired.header("Set-Cookie");
    const std::string cookie = setCookie.substr(0, setCookie.find(';'));
    EXPECT_EQ(cookie, web.cookieName() + "=" + kKey);  // the lasting key, named for the port
    for (const char* part : {"HttpOnly", "SameSite=Strict", "Path=/", "Max-Age="}) {
        EXPECT_NE(setCookie.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(web.from(0, "POST", "/key", {{"Cookie", cookie}}, "A").status, 204);

    // The address in that browser's history, opened in another browser, pairs nothing.
    HttpAnswer again = web.from(1, "GET", "/?pair=" + code);
    EXPECT_EQ(again.status, 403);
    EXPECT_TRUE(again.header("Set-Cookie").empty());
    EXPECT_NE(again.body.find("used"), std::string::npos) << again.body;
    // ... while the paired browser opening it again is just led on to its page.
    EXPECT_EQ(web.from(0, "GET", "/?pair=" + code, {{"Cookie", cookie}}).status, 303);
    // The console shows a new address once one was used, and it pairs the next browser once.
    ASSERT_EQ(web.announcements(), 2u);
    const std::string next = web.consoleCode();
    EXPECT_NE(next, code);
    EXPECT_EQ(web.pair(1, next), cookie);
    EXPECT_EQ(web.pair(2, next), "");
    // The pairing page's codes pair once too; the key never serves as a code.
    const std::string pageCode = web.pageCode();
    ASSERT_EQ(pageCode.size(), 16u);
    EXPECT_EQ(web.pair(3, pageCode), cookie);
    EXPECT_EQ(web.pair(4, pageCode), "");
    EXPECT_EQ(web.pair(4, kKey), "");
    EXPECT_EQ(web.from(4, "POST", "/key?pair=" + kKey, {}, "A").status, 401);
    // The page loaded by a paired browser renews its cookie.
    HttpAnswer page = web.from(3, "GET", "/", {{"Cookie", cookie}});
    EXPECT_EQ(page.header("Set-Cookie").substr(0, cookie.size()), cookie);
    EXPECT_TRUE(web.from(4, "GET", "/").header("Set-Cookie").empty());
}

// The web face on the test network with the browser of the first other machine paired.
class CduWebPairedTablet : public ::testing::Test {
  protected:
    void SetUp() override {
        NEEDS_TEST_NETWORK(net);
        web = std::make_unique<NetworkCdu>(net);
        ASSERT_TRUE(web->started);
        cookie = web->pair(0, web->consoleCode());
        ASSERT_FALSE(cookie.empty());
    }

    const TestNetwork net = TestNetwork::get();
    std::unique_ptr<NetworkCdu> web;
    std::string cookie;
};

TEST_F(CduWebPairedTablet, StatusSaysWhereEachBrowserStands) {
    const std::string name = web->cookieName();
    struct Case {
        const char* what;
        bool network;
        Headers headers;
        const char* pairing;
    };
    const Case cases[] = {
        {"this computer", false, {}, "local"},
        {"this computer with an old cookie", false, {{"Cookie", name + "=0"}}, "local"},
        {"no cookie", true, {}, "unpaired"},
        {"the cookie of another port", true, {{"Cookie", "tavisk_pair_1=" + kKey}}, "unpaired"},
        {"paired", true, {{"Cookie", cookie}}, "paired"},
        {"an old key", true, {{"Cookie", name + "=ffeeddccbbaa99887766554433221100"}}, "stale"},
        {"tossed first", true, {{"Cookie", name + "=x; " + cookie}}, "paired"},
    };
    for (const Case& c : cases) {
        HttpAnswer status = c.network ? web->from(1, "GET", "/status", c.headers)
                                      : web->local("GET", "/status", c.headers);
        EXPECT_EQ(status.status, 200) << c.what;
        EXPECT_EQ(status.body, std::string("{\"pairing\":\"") + c.pairing + "\"}") << c.what;
        EXPECT_EQ(status.header("Cache-Control"), "no-store") << c.what;
    }
    EXPECT_EQ(web->from(1, "GET", "/status", {{"Origin", "http://evil.example"}}).status, 403);
}

TEST_F(CduWebPairedTablet, ATossedCookieDoesNotLockThePairedBrowserOut) {
    // Another service of this computer (another port) set cookies of both names, for a longer
    // path; the browser sends those first.
    const std::string tossed = "tavisk_pair=" + std::string(32, '0') + "; " + web->cookieName() +
                               "=" + std::string(32, '0') + "; " + cookie;
    EXPECT_EQ(web->from(0, "POST", "/key", {{"Cookie", tossed}}, "A").status, 204);
    EventStream stream(web->port(), {{"Host", web->host()}, {"Cookie", tossed}}, net.from(0));
    EXPECT_NE(stream.waitFor("event: gauge"), std::string::npos) << stream.received();
    // Tossed alone it still opens nothing.
    EXPECT_EQ(web->from(0, "POST", "/key",
                        {{"Cookie", web->cookieName() + "=" + std::string(32, '0')}}, "A")
                  .status,
              403);
}

TEST(CduWebPairingNetwork, AcceptsTheComputersOwnNamesAndNoOther) {
    const TestNetwork net = TestNetwork::get();
    NEEDS_TEST_NETWORK(net);
    NetworkCdu web(net);
    ASSERT_TRUE(web.started);
    const std::string port = ":" + std::to_string(web.port());
    for (const std::string& host : {std::string("flightpc"), std::string("FlightPC.local"),
                                    std::string("flightpc.local."), net.own}) {
        EXPECT_EQ(web.from(0, "GET", "/", {{"Host", host + port}}).status, 200) << host;
    }
    for (std::string host : {"flightpc.example", "evil.example", "local", "flightpc.locall",
                             "xflightpc.local", "192.0.2.99"}) {
        EXPECT_EQ(web.from(0, "GET", "/", {{"Host", host + port}}).status, 403) << host;
    }
}

TEST_F(CduWebPairedTablet, ThePairingPageIsThisComputersAlone) {
    const std::string self = "127.0.0.1:" + std::to_string(web->port());
    struct Page {
        const char* method;
        const char* path;
    };
    const Page pages[] = {{"GET", "/pair"},        {"GET", "/pair.js"},    {"GET", "/pair.css"},
                          {"GET", "/qrcode.js"},   {"GET", "/pair/state"}, {"POST", "/pair/code"},
                          {"POST", "/pair/forget"}};
    for (const Page& p : pages) {
        // From the network: never, with a valid cookie, by any name of this computer (the
        // Host header says nothing of where a request comes from).
        for (const std::string& host : {web->host(), self, std::string("localhost")}) {
            HttpAnswer answer =
                cdutest::httpRequest(web->port(), p.method, p.path,
                                     {{"Host", host}, {"Cookie", cookie}}, "", net.from(0));
            EXPECT_EQ(answer.status, 403) << p.path << " " << host;
        }
    }
    EXPECT_EQ(web->forgets(), 0);
    EXPECT_EQ(web->from(0, "POST", "/key", {{"Cookie", cookie}}, "A").status, 204);
    // On loopback the page and what it uses.
    HttpAnswer page = web->local("GET", "/pair");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("Forget all tablets"), std::string::npos);
    EXPECT_EQ(page.header("X-Frame-Options"), "DENY");
    EXPECT_EQ(web->local("GET", "/qrcode.js").body, cdu::findWebAsset("/qrcode.js")->text());
    HttpAnswer state = web->local("GET", "/pair/state");
    EXPECT_EQ(state.status, 200);
    EXPECT_NE(state.body.find("\"look\":\"airbus\""), std::string::npos) << state.body;
    EXPECT_NE(state.body.find("\"network\":true"), std::string::npos) << state.body;
    // A page of another site in this computer's browser cannot make codes or forget.
    EXPECT_EQ(web->local("POST", "/pair/forget", {{"Origin", "http://evil.example"}}).status, 403);
    EXPECT_EQ(web->local("POST", "/pair/forget", {{"Host", "evil.example"}}).status, 403);
    EXPECT_EQ(web->local("POST", "/pair/code", {{"Origin", "null"}}).status, 403);
    EXPECT_EQ(web->local("GET", "/pair/forget").status, 405);
    EXPECT_EQ(web->forgets(), 0);
    // Each load of the page makes a fresh code.
    std::string one = web->pageCode();
    std::string two = web->pageCode();
    EXPECT_NE(one, two);
    HttpAnswer made = web->local("POST", "/pair/code");
    EXPECT_NE(made.body.find("\"addresses\":[\"http://" + web->host() + "/?pair="),
              std::string::npos)
        << made.body;
}

// A neighbour that answers name lookups for flightpc.local (mDNS has no authentication) with
// its own address, then with 127.0.0.1, leads a page in this computer's browser here under that
// name: same-origin with it, the page could make a code and send it home. The pairing page and
// its actions answer loopback names alone; the computer's names still serve the CDU.
TEST_F(CduWebPairedTablet, ThePairingPageAnswersOnlyLoopbackNames) {
    const std::string port = ":" + std::to_string(web->port());
    const std::vector<std::pair<std::string, std::string>> pages = {
        {"GET", "/pair"},         {"GET", "/pair.js"},     {"GET", "/pair.css"},
        {"GET", "/qrcode.js"},    {"GET", "/pair/state"},  {"POST", "/pair/code"},
        {"POST", "/pair/forget"}, {"GET", "/pair/nothing"}};
    for (const std::string& name : {std::string("flightpc"), std::string("flightpc.local"),
                                    std::string("FlightPC.Local."), net.own}) {
        const std::string host = name + port;
        // The page names the host it was loaded from, as a rebound page does.
        const Headers headers = {{"Host", host}, {"Origin", "http://" + host}};
        for (const auto& [method, path] : pages) {
            HttpAnswer answer = web->local(method, path, headers);
            EXPECT_EQ(answer.status, 403) << method << " " << path << " as " << host;
            const std::string said =
                "the pairing page opens only by this computer's loopback address: "
                "http://127.0.0.1" +
                port + "/pair";
            if (path == "/pair") {
                // The page a person opens is a page that says so, at a phone's width.
                EXPECT_EQ(answer.header("Content-Type"), "text/html; charset=utf-8");
                EXPECT_NE(answer.body.find("<p>" + said + ".</p>"), std::string::npos)
                    << answer.body;
                EXPECT_NE(answer.body.find("name=\"viewport\""), std::string::npos);
            } else {
                EXPECT_EQ(answer.body, said + "\n") << path;
            }
        }
        // The CDU itself answers by that name.
        EXPECT_EQ(web->local("GET", "/", headers).status, 200) << host;
    }
    EXPECT_EQ(web->forgets(), 0);
    for (const std::string& name : {std::string("127.0.0.1"), std::string("localhost"),
                                    std::string("LOCALHOST."), std::string("[::1]")}) {
        const std::string host = name + port;
        const Headers headers = {{"Host", host}, {"Origin", "http://" + host}};
        EXPECT_EQ(web->local("GET", "/pair", headers).status, 200) << host;
        EXPECT_EQ(web->local("GET", "/qrcode.js", headers).status, 200) << host;
        EXPECT_EQ(web->local("GET", "/pair/state", headers).status, 200) << host;
        HttpAnswer made = web->local("POST", "/pair/code", headers);
        EXPECT_EQ(made.status, 200) << host;
        EXPECT_NE(made.body.find("\"code\":\""), std::string::npos) << made.body;
    }
}

// Only the pairing page's own button forgets: it names its origin, as every POST of a page
// does. A request without an Origin, whatever else it carries, forgets nothing.
TEST_F(CduWebPairedTablet, ForgettingNeedsThePagesOwnOrigin) {
    const std::string self = "http://127.0.0.1:" + std::to_string(web->port());
    const Headers refused[] = {
        {},
        {{"Referer", "http://evil.example/page"}},
        {{"Referer", self + "/pair"}},
        {{"Sec-Fetch-Site", "cross-site"}, {"Referer", "http://evil.example/"}},
        {{"Sec-Fetch-Site", "same-origin"}},
        {{"Origin", "http://evil.example"}},
        {{"Origin", "null"}},
        {{"Origin", self + "/"}},
    };
    for (const Headers& headers : refused) {
        HttpAnswer answer = web->local("POST", "/pair/forget", headers);
        EXPECT_EQ(answer.status, 403) << (headers.empty() ? "none" : headers.front().second);
    }
    EXPECT_EQ(web->forgets(), 0);
    EXPECT_EQ(web->from(0, "POST", "/key", {{"Cookie", cookie}}, "A").status, 204);
    HttpAnswer forgot = web->local("POST", "/pair/forget", {{"Origin", self}});
    EXPECT_EQ(forgot.status, 200);
    EXPECT_EQ(web->forgets(), 1);
    EXPECT_EQ(web->from(0, "POST", "/key", {{"Cookie", cookie}}, "A").status, 403);
}

// The button's answer says how long the forgetting lasts: with a new key that cannot be kept,
// only until tavisk-cdu ends, though the old key opens nothing from now on.
TEST_F(CduWebPairedTablet, AForgettingThatCannotBeKeptSaysSo) {
    const Headers page = {{"Origin", "http://127.0.0.1:" + std::to_string(web->port())}};
    struct Case {
        bool kept;
        std::string answer;
    };
    const Case cases[] = {
        {false,
         "{\"forgotten\":true,\"lasting\":false,\"message\":\"Every tablet is forgotten only until "
         "tavisk-cdu ends: the new pairing key cannot be kept (its console says why), so after a "
         "restart the tablets paired before are paired again.\"}"},
        {true,
         "{\"forgotten\":true,\"lasting\":true,\"message\":\"Every tablet is forgotten: pair each "
         "again with a new code.\"}"},
    };
    for (const Case& c : cases) {
        const std::string paired = web->pair(0, web->pageCode());
        ASSERT_FALSE(paired.empty());
        web->keepKeys(c.kept);
        HttpAnswer forgot = web->local("POST", "/pair/forget", page);
        EXPECT_EQ(forgot.status, 200);
        EXPECT_EQ(forgot.body, c.answer);
        EXPECT_EQ(web->from(0, "POST", "/key", {{"Cookie", paired}}, "A").status, 403);
    }
}

TEST(CduWebPairingNetwork, ThePairingPageListsTheBrowsersConnectedNow) {
    const TestNetwork net = TestNetwork::get();
    NEEDS_TEST_NETWORK(net);
    NetworkCdu web(net);
    ASSERT_TRUE(web.started);
    const std::string cookie = web.pair(5, web.consoleCode());
    const std::string code = web.pageCode();
    EXPECT_NE(web.local("GET", "/pair/state?code=" + code).body.find("\"codeLive\":true"),
              std::string::npos);
    EXPECT_NE(web.local("GET", "/pair/state").body.find("\"browsers\":[]"), std::string::npos);
    auto before = std::chrono::system_clock::now();
    EventStream tablet(web.port(), {{"Host", web.host()}, {"Cookie", cookie}}, net.from(5));
    ASSERT_NE(tablet.waitFor("event: gauge"), std::string::npos);
    EventStream here(web.port());
    ASSERT_NE(here.waitFor("event: gauge"), std::string::npos);
    std::string state = web.local("GET", "/pair/state?code=" + code).body;
    EXPECT_NE(state.find("{\"address\":\"" + net.others[5] + "\",\"since\":"), std::string::npos)
        << state;
    EXPECT_NE(state.find("{\"address\":\"127.0.0.1\",\"since\":"), std::string::npos) << state;
    std::size_t since = state.find(net.others[5] + "\",\"since\":") + net.others[5].size() + 10;
    long long ms = std::stoll(state.substr(since));
    long long wanted =
        std::chrono::duration_cast<std::chrono::milliseconds>(before.time_since_epoch()).count();
    EXPECT_GE(ms, wanted - 1000);
    EXPECT_LT(ms, wanted + 60000);
    // Used, the code is no longer live: the page shows the next one.
    EXPECT_FALSE(web.pair(6, code).empty());
    EXPECT_NE(web.local("GET", "/pair/state?code=" + code).body.find("\"codeLive\":false"),
              std::string::npos);
}

TEST_F(CduWebPairedTablet, ForgettingCutsEveryPairedBrowserOffAtOnce) {
    const std::string unused = web->pageCode();
    const std::size_t announced = web->announcements();
    EventStream tablet(web->port(), {{"Host", web->host()}, {"Cookie", cookie}}, net.from(0));
    ASSERT_NE(tablet.waitFor("event: gauge"), std::string::npos);
    EventStream here(web->port());
    ASSERT_NE(here.waitFor("event: gauge"), std::string::npos);

    auto forgetAt = std::chrono::steady_clock::now();
    HttpAnswer forgot = web->local("POST", "/pair/forget",
                                   {{"Origin", "http://127.0.0.1:" + std::to_string(web->port())}});
    EXPECT_EQ(forgot.status, 200);
    EXPECT_EQ(web->forgets(), 1);
    // The paired browser's stream ends at once (far sooner than any heartbeat); this
    // computer's stays.
    EXPECT_TRUE(tablet.endedWithin(3s));
    EXPECT_LT(std::chrono::steady_clock::now() - forgetAt, 3s);
    EXPECT_FALSE(here.endedWithin(200ms));
    // The old cookie opens nothing now, and no code of before pairs.
    EXPECT_EQ(web->from(0, "POST", "/key", {{"Cookie", cookie}}, "A").status, 403);
    EXPECT_EQ(web->from(0, "GET", "/events", {{"Cookie", cookie}}).status, 403);
    EXPECT_EQ(web->from(0, "GET", "/status", {{"Cookie", cookie}}).body, "{\"pairing\":\"stale\"}");
    EXPECT_EQ(web->pair(1, unused), "");
    // The console has a new pairing address, which gives the new key.
    ASSERT_EQ(web->announcements(), announced + 1);
    const std::string fresh = web->pair(1, web->consoleCode());
    ASSERT_FALSE(fresh.empty());
    EXPECT_NE(fresh, cookie);
    EXPECT_EQ(web->from(0, "POST", "/key", {{"Cookie", fresh}}, "A").status, 204);
}

// Strangers of the network hold every place they can; a paired browser of another address,
// and this computer, are served all the same.
TEST(CduWebPairingNetwork, StrangersCannotCrowdOutAPairedBrowser) {
    const TestNetwork net = TestNetwork::get();
    NEEDS_TEST_NETWORK(net);
    struct Case {
        const char* what;
        std::size_t firstMachine, machines;  // others[first ...] hold ...
        int each;                            // ... this many connections each
        int held;                            // of which this many stay
    };
    // A cap of 24 connections without the key, 6 from any one address.
    const Case cases[] = {
        {"one address, past its budget", 1, 1, 10, 6},
        {"six addresses, past the cap", 1, 6, 6, 24},
        {"30 addresses, one place each", 1, 30, 1, 24},
    };
    for (const Case& c : cases) {
        cdu::WebOptions options;
        options.maxConnections = 24;
        options.maxPerAddress = 6;
        options.deadline = 60s;
        NetworkCdu web(net, options);
        ASSERT_TRUE(web.started);
        const std::string cookie = web.pair(0, web.consoleCode());
        ASSERT_FALSE(cookie.empty());
        std::vector<std::unique_ptr<cdutest::RawConnection>> held;
        for (std::size_t m = c.firstMachine; m < c.firstMachine + c.machines; ++m) {
            for (int i = 0; i < c.each; ++i) {
                auto connection = std::make_unique<cdutest::RawConnection>(web.port(), net.from(m));
                ASSERT_TRUE(connection->connected);
                held.push_back(std::move(connection));
            }
        }
        // Refused or displaced ones are answered or closed at once (an emulated or loaded
        // machine takes a moment for the last of them); the others hear nothing, also later.
        auto countOpen = [&held] {
            int open = 0;
            for (auto& connection : held) {
                open += connection->readableWithin(0) ? 0 : 1;
            }
            return open;
        };
        testsupport::waitFor([&] { return countOpen() <= c.held; }, 5s);
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(countOpen(), c.held) << c.what;
        // The paired browser, with its page, its keys and its screen, and this computer.
        EXPECT_EQ(web.from(0, "GET", "/", {{"Cookie", cookie}}).status, 200) << c.what;
        EXPECT_EQ(web.from(0, "POST", "/key", {{"Cookie", cookie}}, "A").status, 204) << c.what;
        EventStream stream(web.port(), {{"Host", web.host()}, {"Cookie", cookie}}, net.from(0));
        EXPECT_NE(stream.waitFor("event: gauge"), std::string::npos) << c.what;
        EXPECT_EQ(web.local("GET", "/").status, 200) << c.what;
        // Its address showed the key when it paired: its connections took no stranger's place,
        // at the cap either.
        EXPECT_EQ(countOpen(), c.held) << c.what;
    }
}

// Opens `count` keep-alive connections from the machine, each asking with the cookie: the
// statuses answered, and the connections, held open.
std::vector<int> holdPaired(NetworkCdu& web, std::size_t machine, const std::string& cookie,
                            int count, std::vector<std::unique_ptr<cdutest::RawConnection>>& held) {
    std::vector<int> statuses;
    for (int i = 0; i < count; ++i) {
        auto connection =
            std::make_unique<cdutest::RawConnection>(web.port(), web.net.from(machine));
        connection->send(cdutest::requestText(
            web.port(), "GET", "/status", {{"Host", web.host()}, {"Cookie", cookie}}, "", true));
        statuses.push_back(cdutest::parseAnswer(connection->readUntil("\r\n\r\n")).status);
        held.push_back(std::move(connection));
    }
    return statuses;
}

// A hostile (or broken) paired browser holds every connection and every stream it can: it gets
// its address's share, and another paired tablet, a new pairing and this computer are served.
TEST(CduWebPairingNetwork, APairedBrowserCannotCrowdOutAnother) {
    const TestNetwork net = TestNetwork::get();
    NEEDS_TEST_NETWORK(net);
    cdu::WebOptions options;
    options.maxConnections = 8;  // strangers 8, the network 16, loopback 8
    options.maxPerAddress = 6;
    options.maxStreams = 4;
    options.maxStreamsPerAddress = 2;
    options.deadline = 60s;
    NetworkCdu web(net, options);
    ASSERT_TRUE(web.started);
    const std::string hostile = web.pair(0, web.consoleCode());
    const std::string tablet = web.pair(1, web.pageCode());
    ASSERT_FALSE(hostile.empty() || tablet.empty());
    auto othersServed = [&](const char* what) {
        EXPECT_EQ(web.from(1, "GET", "/", {{"Cookie", tablet}}).status, 200) << what;
        EXPECT_EQ(web.from(1, "POST", "/key", {{"Cookie", tablet}}, "A").status, 204) << what;
        EventStream stream(web.port(), {{"Host", web.host()}, {"Cookie", tablet}}, net.from(1));
        EXPECT_NE(stream.waitFor("event: gauge"), std::string::npos) << what;
        EventStream here(web.port());
        EXPECT_NE(here.waitFor("event: gauge"), std::string::npos) << what;
        EXPECT_EQ(web.local("GET", "/pair").status, 200) << what;
        EXPECT_EQ(web.local("GET", "/pair/state").status, 200) << what;
        EXPECT_FALSE(web.pair(2, web.pageCode()).empty()) << what;
    };
    {
        // Connections: its address's six, then 503, also once its own are paired.
        std::vector<std::unique_ptr<cdutest::RawConnection>> held;
        std::vector<int> statuses = holdPaired(web, 0, hostile, 40, held);
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 6);
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 503), 34);
        othersServed("its connections held");
        // Strangers fill theirs and the network's cap as far as they may: a paired tablet's
        // address still gets its place, a stranger's giving way.
        std::vector<std::unique_ptr<cdutest::RawConnection>> strangers;
        for (std::size_t m = 3; m < 8; ++m) {
            for (int i = 0; i < 6; ++i) {
                strangers.push_back(
                    std::make_unique<cdutest::RawConnection>(web.port(), net.from(m)));
            }
        }
        EXPECT_EQ(web.from(1, "POST", "/key", {{"Cookie", tablet}}, "B").status, 204);
        EXPECT_EQ(web.local("GET", "/pair").status, 200);
    }
    {
        // Streams: its address's two; each new one takes the place of its oldest (a tablet
        // whose link dropped comes back with a new one), so it never holds more.
        std::vector<std::unique_ptr<EventStream>> streams;
        for (int i = 0; i < 10; ++i) {
            streams.push_back(std::make_unique<EventStream>(
                web.port(), Headers{{"Host", web.host()}, {"Cookie", hostile}}, net.from(0)));
            EXPECT_NE(streams.back()->waitFor("event: gauge"), std::string::npos) << i;
        }
        int open = 0;
        for (auto& stream : streams) {
            open += stream->endedWithin(300ms) ? 0 : 1;
        }
        EXPECT_EQ(open, 2);
        EXPECT_FALSE(streams[8]->endedWithin(0ms));
        EXPECT_FALSE(streams[9]->endedWithin(0ms));
        // The pairing page lists the two alone.
        const std::string state = web.local("GET", "/pair/state").body;
        std::size_t listed = 0;
        for (std::size_t at = state.find(net.others[0]); at != std::string::npos;
             at = state.find(net.others[0], at + 1)) {
            ++listed;
        }
        EXPECT_EQ(listed, 2u) << state;
        othersServed("its streams held");
    }
}

// More strangers than places, each address one connection, reopened as soon as it is cut: every
// new one displaces the oldest. A connection that a paired tablet opens and uses only a while
// later is never the one displaced: its address showed the key.
TEST(CduWebPairingNetwork, ALateRequestOfAPairedTabletIsAnsweredAmongChurningStrangers) {
    const TestNetwork net = TestNetwork::get();
    NEEDS_TEST_NETWORK(net);
    cdu::WebOptions options;
    options.maxConnections = 16;
    options.deadline = 60s;
    NetworkCdu web(net, options);
    ASSERT_TRUE(web.started);
    const std::string cookie = web.pair(0, web.consoleCode());
    ASSERT_FALSE(cookie.empty());
    std::atomic<bool> stopping{false};
    std::atomic<long> reopened{0};
    std::thread churn([&] {
        std::vector<std::unique_ptr<cdutest::RawConnection>> held(30);
        while (!stopping) {
            for (std::size_t i = 0; i < held.size(); ++i) {
                if (held[i] == nullptr || held[i]->readableWithin(0)) {
                    held[i] = std::make_unique<cdutest::RawConnection>(web.port(), net.from(1 + i));
                    ++reopened;
                }
            }
            std::this_thread::sleep_for(2ms);
        }
    });
    for (auto late : {200ms, 500ms, 1000ms}) {
        cdutest::RawConnection tablet(web.port(), net.from(0));
        ASSERT_TRUE(tablet.connected);
        const long before = reopened;
        std::this_thread::sleep_for(late);
        tablet.send(cdutest::requestText(web.port(), "GET", "/status",
                                         {{"Host", web.host()}, {"Cookie", cookie}}, ""));
        HttpAnswer answer = cdutest::parseAnswer(tablet.readAll());
        EXPECT_EQ(answer.status, 200) << late.count() << " ms late";
        EXPECT_EQ(answer.body, "{\"pairing\":\"paired\"}");
        // Strangers were displaced meanwhile: the test churned.
        EXPECT_GT(reopened - before, 16) << late.count() << " ms late";
    }
    stopping = true;
    churn.join();
}

}  // namespace
