#pragma once
// A plain HTTP server on a free loopback port for the duration of a test,
// for answers the stand-ins of kelvos-sim do not give.

#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace kelvos::test {

class LocalServer {
public:
    explicit LocalServer(const std::function<void(httplib::Server &)> &routes)
    {
        routes(server_);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() is only heard once the server runs.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer()
    {
        server_.stop();
        thread_.join();
    }
    LocalServer(const LocalServer &) = delete;
    LocalServer &operator=(const LocalServer &) = delete;

    std::string url(const std::string &path = {}) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace kelvos::test
