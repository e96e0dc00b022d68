#pragma once
// The tax authority stand-in of the benchmarks, over HTTPS as the real service.

#include "platform/paths.h"
#include "tools/sim/sim.h"

#include <QString>

#include <cstdio>
#include <optional>

namespace kelvos::bench {

// A stand-in configuration serving HTTPS with a self-signed certificate made in
// `folder`, which the program is told to trust (installation setting
// "http/ca_file"); nothing when the certificate could not be made.
inline std::optional<sim::SimConfig> tlsStandIn(const QString &folder)
{
    const std::string cert = (folder + "/sim.pem").toStdString(), key = (folder + "/sim.key").toStdString();
    if (!sim::writeSelfSignedCertificate(cert, key, "127.0.0.1")) {
        std::fprintf(stderr, "no certificate for the stand-in\n");
        return std::nullopt;
    }
    setInstallSetting(QStringLiteral("http/ca_file"), QString::fromStdString(cert));
    sim::SimConfig config;
    config.tlsCert = cert;
    config.tlsKey = key;
    return config;
}

}  // namespace kelvos::bench
