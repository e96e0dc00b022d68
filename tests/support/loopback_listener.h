#pragma once
// A listening TCP socket on a free loopback port, for the relays that stand
// between the program and the database server in tests.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace kelvos::test {

// The listening socket; `port` receives the port the system chose.
inline int loopbackListener(int &port)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    listen(listener, 16);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
    port = ntohs(addr.sin_port);
    return listener;
}

}  // namespace kelvos::test
