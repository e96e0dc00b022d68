#pragma once
// kelvos-sim: the local stand-ins for the outside services, on one HTTP(S)
// listener. Tests run it in-process (start on a free loopback port, stop);
// the kelvos-sim program runs the same services until it is stopped.

#include "mailqueue.h"
#include "nav.h"
#include "ticketing.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace kelvos::sim {

struct SimConfig {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    // HTTPS when both are given.
    std::string tlsCert;
    std::string tlsKey;
    TicketingConfig ticketing;
    NavConfig nav;
    MailQueueConfig mailQueue;
};

class Sim {
public:
    explicit Sim(SimConfig config = {});
    ~Sim();
    Sim(const Sim &) = delete;
    Sim &operator=(const Sim &) = delete;

    // Binds and serves in a background thread; false when the address cannot be bound.
    bool start();
    void stop();
    // Blocks serving on the calling thread (the kelvos-sim program).
    bool run();

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" (https with TLS).
    std::string baseUrl() const;

    TicketingSite &ticketing() { return ticketing_; }
    NavService &nav() { return nav_; }
    MailQueue &mailQueue() { return mailQueue_; }

private:
    bool bind();

    SimConfig config_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> finished_ = false;
    int port_ = 0;
    TicketingSite ticketing_;
    NavService nav_;
    MailQueue mailQueue_;
};

// Writes a self-signed certificate for `host` (an IP address or a name) and its
// key, both PEM; true on success.
bool writeSelfSignedCertificate(const std::string &certPath, const std::string &keyPath, const std::string &host);

}  // namespace kelvos::sim
