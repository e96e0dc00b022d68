// kelvos-sim: serves the stand-ins of the outside services until SIGINT or SIGTERM.
#include "sim.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

void usage()
{
    std::cout << "usage: kelvos-sim [options]\n"
                 "  --listen ADDRESS            address to listen on (127.0.0.1)\n"
                 "  --port N                    port (18080; 0 = any free port)\n"
                 "  --tls-cert FILE --tls-key FILE\n"
                 "                              serve HTTPS; missing files are created self-signed\n"
                 "  --ticketing-user EMAIL      login of the ticketing web site\n"
                 "  --ticketing-password TEXT\n"
                 "  --refuse-login              every ticketing login is answered as a wrong one\n"
                 "  --drop-connection           ticket posts are cut off after the headers\n"
                 "  --delay-ms N                every answer waits N ms\n";
}

bool parse(int argc, char **argv, kelvos::sim::SimConfig &config)
{
    config.port = 18080;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto next = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--listen")
            config.host = next();
        else if (arg == "--port")
            config.port = std::stoi(next());
        else if (arg == "--tls-cert")
            config.tlsCert = next();
        else if (arg == "--tls-key")
            config.tlsKey = next();
        else if (arg == "--ticketing-user")
            config.ticketing.user = next();
        else if (arg == "--ticketing-password")
            config.ticketing.password = next();
        else if (arg == "--refuse-login")
            config.ticketing.refuseLogin = true;
        else if (arg == "--drop-connection")
            config.ticketing.dropConnection = true;
        else if (arg == "--delay-ms")
            config.ticketing.delayMs = std::stoi(next());
        else
            return false;
    }
    return config.tlsCert.empty() == config.tlsKey.empty();
}

bool prepareCertificate(const kelvos::sim::SimConfig &config)
{
    if (config.tlsCert.empty() || (std::filesystem::exists(config.tlsCert) && std::filesystem::exists(config.tlsKey)))
        return true;
    return kelvos::sim::writeSelfSignedCertificate(config.tlsCert, config.tlsKey, config.host);
}

}  // namespace

int main(int argc, char **argv)
{
    kelvos::sim::SimConfig config;
    try {
        if (!parse(argc, argv, config)) {
            usage();
            return 2;
        }
    } catch (const std::exception &e) {
        std::cerr << "kelvos-sim: " << e.what() << "\n";
        usage();
        return 2;
    }
    if (!prepareCertificate(config)) {
        std::cerr << "kelvos-sim: cannot write the certificate " << config.tlsCert << "\n";
        return 1;
    }

    // The serving threads must not take the stop signals; the main thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    kelvos::sim::Sim sim(config);
    if (!sim.start()) {
        std::cerr << "kelvos-sim: cannot listen on " << config.host << ":" << config.port << "\n";
        return 1;
    }
    std::cout << "kelvos-sim listening on " << sim.baseUrl() << "\n"
              << "  ticketing web site: " << sim.baseUrl() << "/ticketing/admin/login (user "
              << config.ticketing.user << ")\n"
              << std::flush;

    int received = 0;
    sigwait(&stopSignals, &received);
    sim.stop();
    return 0;
}
