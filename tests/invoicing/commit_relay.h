/*
 * Relays TCP connections from a loopback port to the test server's Unix socket on a background
 * thread, and drops the connection carrying the first COMMIT query after arm(). The constructor
 * opens the listener and starts serve(); a client is pointed at address(), and cutDone() reports
 * afterwards whether a cut happened. The Cut value decides whether that COMMIT reaches the server
 * before the drop. The destructor stops and joins the thread before closing any socket, because
 * serve() changes the connection list without a lock.
 */
#pragma once
// A TCP relay in front of the test server's socket that cuts the connection
// at the first COMMIT it sees: before passing it on (nothing is committed) or
// after the server answered it (committed, but the client never hears so).
// Either way the client sees a connection lost during COMMIT.

#include "tests/support/loopback_listener.h"
#include "tests/support/testdb.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kelvos::test {

class CommitCuttingRelay {
public:
    enum class Cut { BeforeCommit, AfterCommit };
    explicit CommitCuttingRelay(Cut cut) : cut_(cut)
    {
        listener_ = loopbackListener(port_);
        // The thread starts last, once listener_ and port_ are set for it and for address().
        thread_ = std::thread([this] { serve(); });
    }
    ~CommitCuttingRelay()
    {
        // serve() checks stop_ after each poll of at most 50 ms, so join waits at most about one
        // timeout.
        stop_ = true;
        thread_.join();
        for (auto [a, b] : pairs_)
            close(a), close(b);
        close(listener_);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Arms the cut for the next COMMIT.
    void arm() { armed_ = true; }
    bool cutDone() const { return cut_done_; }

private:
    static int upstream()
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // snprintf cuts a path longer than sun_path instead of overrunning it.
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", serverSocket().c_str());
        connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        return fd;
    }
    // A query packet: 3 bytes length, sequence, command 3, statement text.
    static bool isCommit(const char *data, ssize_t n)
    {
        // Needs 11 bytes: 4 header bytes, the command byte 3 at index 4, and the six letters. Only
        // a chunk whose statement begins with COMMIT is matched.
        return n >= 11 && data[4] == 3 && std::strncmp(data + 5, "COMMIT", 6) == 0;
    }
    void serve()
    {
        while (!stop_) {
            // Rebuilt each round: the listener sits at index 0, then each pair's client and server
            // sockets at 2p+1 and 2p+2.
            std::vector<pollfd> polled{{listener_, POLLIN, 0}};
            for (auto [a, b] : pairs_) {
                polled.push_back({a, POLLIN, 0});
                polled.push_back({b, POLLIN, 0});
            }
            if (poll(polled.data(), polled.size(), 50) <= 0)
                continue;
            if (polled[0].revents & POLLIN)
                pairs_.emplace_back(accept(listener_, nullptr, nullptr), upstream());
            std::vector<std::pair<int, int>> open;
            for (size_t p = 0; p < pairs_.size(); ++p) {
                bool alive = true;
                for (size_t side = 0; side < 2 && p * 2 + 1 + side < polled.size(); ++side) {
                    const pollfd &from = polled[p * 2 + 1 + side];
                    if (!(from.revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    const bool fromClient = side == 0;
                    const int to = fromClient ? pairs_[p].second : pairs_[p].first;
                    char buffer[16384];
                    const ssize_t n = read(from.fd, buffer, sizeof buffer);
                    // End of stream or an error on either side closes the whole pair.
                    if (n <= 0) {
                        alive = false;
                        continue;
                    }
                    if (fromClient && armed_ && isCommit(buffer, n)) {
                        // For AfterCommit, the COMMIT is forwarded and the server's reply is read
                        // and dropped, so the server commits but the client never learns it.
                        if (cut_ == Cut::AfterCommit) {
                            (void)!write(to, buffer, size_t(n));
                            (void)!read(to, buffer, sizeof buffer);  // the server's OK, never passed on
                        }
                        // The cut fires once; arm() must be called again for another.
                        armed_ = false;
                        cut_done_ = true;
                        alive = false;
                        continue;
                    }
                    (void)!write(to, buffer, size_t(n));
                }
                if (alive) {
                    open.push_back(pairs_[p]);
                } else {
                    // shutdown before close makes the peers see the connection end at once.
                    shutdown(pairs_[p].first, SHUT_RDWR), shutdown(pairs_[p].second, SHUT_RDWR);
                    close(pairs_[p].first), close(pairs_[p].second);
                }
            }
            pairs_ = std::move(open);
        }
    }
    Cut cut_;
    int listener_ = -1;
    int port_ = 0;
    std::vector<std::pair<int, int>> pairs_;
    std::thread thread_;
    // Atomic, because the test thread sets stop_ and armed_ and reads cut_done_ while serve()
    // runs.
    std::atomic<bool> stop_ = false, armed_ = false, cut_done_ = false;
};

}  // namespace kelvos::test
