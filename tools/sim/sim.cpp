#include "sim.h"

#include <httplib.h>

#include <chrono>

namespace kelvos::sim {

Sim::Sim(SimConfig config) : config_(std::move(config)), ticketing_(config_.ticketing), nav_(config_.nav), mailQueue_(config_.mailQueue)
{
}

Sim::~Sim()
{
    stop();
}

bool Sim::bind()
{
    if (!config_.tlsCert.empty() && !config_.tlsKey.empty())
        server_ = std::make_unique<httplib::SSLServer>(config_.tlsCert.c_str(), config_.tlsKey.c_str());
    else
        server_ = std::make_unique<httplib::Server>();
    if (!server_->is_valid())
        return false;
    // A kept-alive connection left idle is closed after a second: stopping the stand-in
    // waits for its idle connections, which would otherwise hold it five seconds.
    server_->set_keep_alive_timeout(1);
    ticketing_.mount(*server_);
    nav_.mount(*server_);
    mailQueue_.mount(*server_);
    if (config_.port == 0) {
        port_ = server_->bind_to_any_port(config_.host);
        return port_ > 0;
    }
    port_ = config_.port;
    return server_->bind_to_port(config_.host, config_.port);
}

bool Sim::start()
{
    if (!bind())
        return false;
    finished_ = false;
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        finished_ = true;
    });
    // stop() only takes effect once the server runs, so start() returns then.
    while (!server_->is_running() && !finished_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !finished_;
}

bool Sim::run()
{
    return bind() && server_->listen_after_bind();
}

void Sim::stop()
{
    if (server_)
        server_->stop();
    if (thread_.joinable())
        thread_.join();
}

std::string Sim::baseUrl() const
{
    const bool tls = !config_.tlsCert.empty() && !config_.tlsKey.empty();
    return std::string(tls ? "https://" : "http://") + config_.host + ":" + std::to_string(port_);
}

}  // namespace kelvos::sim
