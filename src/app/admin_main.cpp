// kelvos-admin: database creation, demo data and the headless jobs.
#include "admin/dbinit.h"
#include "admin/demo.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

using namespace kelvos;

namespace {

struct Connect {
    admin::ServerLogin login;
    admin::DatabaseNames names;
};

// Connection options, falling back to the [database] section of kelvos.ini.
Connect connectOptions(const QCommandLineParser &p)
{
    Connect c;
    auto pick = [&](const char *option, const char *key, const std::string &fallback) {
        if (p.isSet(option))
            return p.value(option).toStdString();
        const QString v = installSetting(QString("database/") + key, QString::fromStdString(fallback));
        return v.toStdString();
    };
    const std::string socket = pick("socket", "socket", "");
    const std::string host = pick("host", "host", "127.0.0.1");
    const std::string port = pick("port", "port", "3306");
    c.login.server = socket.empty() ? host + ":" + port : socket;
    c.login.user = pick("user", "user", "root");
    c.login.password = pick("password", "password", "");
    c.names.main = pick("database", "name", "kelvos_demo");
    c.names.ticketing = pick("ticketing-database", "ticketing", c.names.ticketing);
    c.names.external = pick("external-database", "external", c.names.external);
    return c;
}

int usage()
{
    std::fprintf(stderr,
                 "kelvos-admin COMMAND [options]\n"
                 "  init-db [--force]                 create the databases, schema, routines and settings\n"
                 "  demo --subscribers N [--seed S]   fill the database with demo data\n"
                 "options: --host H --port P --socket S --user U --password W --database D\n"
                 "         --ticketing-database D --external-database D (default: kelvos.ini [database])\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ui::setBackend(ui::makeConsoleBackend());
    QCommandLineParser p;
    p.addPositionalArgument("command", "init-db | demo");
    for (const char *o : {"host", "port", "socket", "user", "password", "database", "ticketing-database",
                          "external-database", "subscribers", "seed"})
        p.addOption(QCommandLineOption(o, o, "value"));
    p.addOption(QCommandLineOption("force"));
    p.addHelpOption();
    p.process(app);
    const QStringList args = p.positionalArguments();
    if (args.isEmpty())
        return usage();
    const QString command = args.first();
    const Connect c = connectOptions(p);

    if (command == "init-db") {
        const std::string error = admin::initDb(c.login, c.names, p.isSet("force"));
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("Adatbázis kész: %s\n", c.names.main.c_str());
        return 0;
    }
    if (command == "demo") {
        admin::DemoOptions o;
        o.subscribers = p.value("subscribers").isEmpty() ? o.subscribers : p.value("subscribers").toInt();
        o.seed = p.value("seed").isEmpty() ? o.seed : p.value("seed").toUInt();
        o.progress = [](long done, long total, const std::string &what) {
            std::fprintf(stderr, "\r%-40s %ld / %ld", what.c_str(), done, total);
            if (done == total)
                std::fprintf(stderr, "\n");
        };
        const std::string error = admin::loadDemo(c.login, c.names, o);
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("Demó adatok betöltve: %d előfizető\n", o.subscribers);
        return 0;
    }
    return usage();
}
