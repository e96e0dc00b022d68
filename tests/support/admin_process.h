#pragma once
// kelvos-admin as a process of its own, the way an operator's script runs it:
// the program built beside the tests, with its working folder set (never the
// folder the tests run in) and, when a database is named, the test server's
// login appended to the arguments.

#include "tests/support/testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace kelvos::test {

struct AdminRun {
    int exitCode = -1;  // -1: it did not start, crashed or did not finish in time
    QString out, err;
};

struct AdminSetup {
    AdminSetup(QString home, std::string database = {}, QString driveRoot = {}, QStringList environment = {})
        : home(std::move(home)), database(std::move(database)), driveRoot(std::move(driveRoot)),
          environment(std::move(environment))
    {
    }
    QString home;             // KELVOS_HOME
    std::string database;     // when not empty: --socket, --user root and --database are appended
    QString driveRoot;        // KELVOS_DRIVE_ROOT when not empty
    QStringList environment;  // further NAME=VALUE entries
};

inline QString adminProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath("../kelvos-admin");
}

// Starts kelvos-admin and returns at once, for processes that must run side by side.
inline std::unique_ptr<QProcess> startAdmin(QStringList args, const AdminSetup &setup)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("KELVOS_DB_PASSWORD");
    env.insert("KELVOS_HOME", setup.home);
    if (!setup.driveRoot.isEmpty())
        env.insert("KELVOS_DRIVE_ROOT", setup.driveRoot);
    for (const QString &e : setup.environment)
        env.insert(e.section('=', 0, 0), e.section('=', 1));
    p->setProcessEnvironment(env);
    if (!setup.database.empty())
        args << "--socket" << QString::fromStdString(serverSocket()) << "--user" << "root" << "--database"
             << QString::fromStdString(setup.database);
    p->start(adminProgram(), args);
    return p;
}

// Waits for a started kelvos-admin and collects its exit code and output.
inline AdminRun finishAdmin(QProcess &p, int timeoutMs = 120000)
{
    AdminRun r;
    if (!p.waitForFinished(timeoutMs))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Runs kelvos-admin to its end, with `input` on its standard input.
inline AdminRun runAdmin(const QStringList &args, const AdminSetup &setup, const QByteArray &input = {})
{
    std::unique_ptr<QProcess> p = startAdmin(args, setup);
    p->write(input);
    p->closeWriteChannel();
    return finishAdmin(*p);
}

}  // namespace kelvos::test
