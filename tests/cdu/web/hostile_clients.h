// Clients that try to wear the web CDU's server down, with the answers each must get. Shared by
// the server's suite (the answers) and the program's (its memory under them).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/net.h"
#include "tests/cdu/web/http_client.h"

namespace cdutest {

struct Attack {
    const char* name;
    std::string head;          // sent first
    std::string piece;         // then this, again and again ...
    long long pieces = 0;      // ... this many times, while no answer has come
    std::string tail;          // then this
    std::vector<int> answers;  // what the server may answer
};

inline std::vector<Attack> hostileClients(int port) {
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    const std::string chunk = "4000\r\n" + std::string(0x4000, 'A') + "\r\n";
    return {
        {"a key over the limit by its length",
         "POST /key HTTP/1.1\r\n" + host + "Content-Length: 65\r\n\r\n" + std::string(65, 'A'),
         "",
         0,
         "",
         {413}},
        {"a key of a huge announced length",
         "POST /key HTTP/1.1\r\n" + host + "Content-Length: 999999999999\r\n\r\nA",
         "",
         0,
         "",
         {413}},
        {"a key of 200 MiB in chunks",
         "POST /key HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n",
         chunk,
         200LL * 1024 * 1024 / 0x4000,
         "0\r\n\r\n",
         {413}},
        {"30 000 header lines",
         "GET / HTTP/1.1\r\n" + host,
         "X-Line: x\r\n",
         30000,
         "\r\n",
         {431, 400}},
        {"one header of 20 KiB",
         "GET / HTTP/1.1\r\n" + host + "X-Long: " + std::string(20 * 1024, 'x') + "\r\n\r\n",
         "",
         0,
         "",
         {431, 400}},
        {"150 short header lines",
         "GET / HTTP/1.1\r\n" + host,
         "X-L: 1\r\n",
         150,
         "\r\n",
         {431, 400}},
        {"a request line of 20 KiB",
         "GET /" + std::string(20 * 1024, 'a') + " HTTP/1.1\r\n" + host + "\r\n",
         "",
         0,
         "",
         {431, 400, 414}},
        {"not HTTP at all", "NOT HTTP AT ALL\r\n\r\n", "", 0, "", {400}},
    };
}

// Runs one attack on a connection of its own: the status answered, or -1 when the server
// closed without one.
inline int attack(int port, const Attack& a) {
    RawConnection connection(port);
    if (!connection.connected) {
        return -2;
    }
    // Little in flight: the client notices the answer soon after it comes.
    platform::setSendBufferSize(connection.handle(), 64 * 1024);
    bool sending = connection.send(a.head);
    for (long long i = 0; sending && i < a.pieces; ++i) {
        if (connection.readableWithin(0)) {
            sending = false;
            break;
        }
        sending = connection.send(a.piece);
    }
    if (sending) {
        connection.send(a.tail);
    }
    HttpAnswer answer = parseAnswer(connection.readUntil("\r\n\r\n"));
    return answer.status;
}

}  // namespace cdutest
