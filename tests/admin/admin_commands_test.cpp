// kelvos-admin as scripts run it: the database password from the environment
// or kelvos.ini, database names refused before anything is created, and the
// server list editor's master password set from standard input.
#include "data/sqlfunc.h"
#include "platform/paths.h"
#include "shell/szerverek.h"
#include "tests/support/admin_process.h"
#include "tests/support/testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kelvos;

namespace {

using Outcome = test::AdminRun;

// Runs the kelvos-admin built beside the tests with KELVOS_HOME and extra environment.
Outcome admin(const QStringList &args, const QString &home, const QStringList &environment = {},
          const QByteArray &input = {})
{
    // The run settings carry only the home folder and the extra environment variables; the two
    // members between them are left empty.
    return test::runAdmin(args, {home, {}, {}, environment}, input);
}

}  // namespace

TEST(AdminCommands, DatabasePasswordComesFromTheEnvironmentOrKelvosIni)
{
    test::FreshDatabase db;
    // The process id keeps the account name unique, so concurrent test runs on one server do not
    // share it. CREATE OR REPLACE also replaces an account left over from an earlier run that
    // stopped before the final DROP USER.
    const std::string user = "kenv" + std::to_string(getpid());
    ASSERT_FALSE(SQL("CREATE OR REPLACE USER '" + user + "'@'localhost' IDENTIFIED BY 'Env-Jelszo1'").NETERR());
    // The grant covers only the fresh database, so add-user can succeed only when the tool logs in
    // as this account with its password.
    ASSERT_FALSE(SQL("GRANT ALL ON `" + db.name() + "`.* TO '" + user + "'@'localhost'").NETERR());
    QTemporaryDir home;
    const QStringList connection = {"--socket", QString::fromStdString(test::serverSocket()), "--user",
                                    QString::fromStdString(user), "--database", QString::fromStdString(db.name())};
    // Each call is an add-user run over the socket as the limited account, and none of them passes
    // a database password by default. The runs differ only in the new login, the extra arguments
    // and the environment, so each outcome shows where the password was taken from.
    auto addUser = [&](const QString &login, const QStringList &extra, const QStringList &environment) {
        return admin(QStringList{"add-user", "--login", login, "--password", "Kezdo-1"} + connection + extra,
                     home.path(), environment);
    };

    // No password on the command line, in the environment or in kelvos.ini, so the login to the
    // server fails and the tool exits with 1.
    const Outcome without = addUser("nincs", {}, {});
    EXPECT_EQ(without.exitCode, 1) << without.err.toStdString();
    const Outcome fromEnvironment = addUser("kornyezet", {}, {"KELVOS_DB_PASSWORD=Env-Jelszo1"});
    EXPECT_EQ(fromEnvironment.exitCode, 0) << fromEnvironment.err.toStdString();
    // The command line wins over the environment.
    EXPECT_EQ(addUser("parancssor", {"--db-password", "rossz"}, {"KELVOS_DB_PASSWORD=Env-Jelszo1"}).exitCode, 1);
    {
        // The inner scope destroys the QSettings object before the next run, which writes the
        // value to the file the child process reads.
        QSettings ini(QDir(home.path()).filePath("kelvos.ini"), QSettings::IniFormat);
        ini.setValue("database/password", "Env-Jelszo1");
    }
    // The environment is empty again, so the password can only come from the kelvos.ini just
    // written.
    const Outcome fromIni = addUser("inibol", {}, {});
    EXPECT_EQ(fromIni.exitCode, 0) << fromIni.err.toStdString();

    // Exactly two rows: the logins added with the environment password and with the ini password.
    // The runs that exited with 1 added nothing.
    EXPECT_EQ(SQL("SELECT usernev FROM users WHERE usernev IN ('nincs', 'kornyezet', 'parancssor', 'inibol')").LASTREC(), 2);
    // Runs only if no ASSERT above has stopped the test, so a failed setup can leave the account
    // behind.
    SQL("DROP USER '" + user + "'@'localhost'");
}

TEST(AdminCommands, InitDbRefusesNamesOutsideLettersDigitsAndUnderscore)
{
    QTemporaryDir home;
    const QString socket = QString::fromStdString(test::serverSocket());
    // A backtick with an injected statement, a space, a hyphen, accented letters and the empty
    // string. Each of them must be refused with exit code 2 and the "Hibás adatbázisnév" message.
    for (const QString &name : {"kelvos`; DROP DATABASE mysql; --", "két szó", "kelvos-demo", "ékezetes", ""}) {
        const Outcome run = admin({"init-db", "--socket", socket, "--user", "root", "--database", name}, home.path());
        EXPECT_EQ(run.exitCode, 2) << name.toStdString();
        EXPECT_TRUE(run.err.startsWith("Hibás adatbázisnév")) << run.err.toStdString();
    }
    // The main name is valid here, but the ticketing database name contains a space.
    const Outcome side = admin({"init-db", "--socket", socket, "--user", "root", "--database", "kelvos_jo",
                            "--ticketing-database", "ticketing dev"},
                           home.path());
    EXPECT_EQ(side.exitCode, 2);
    // The backslash makes the underscore literal in LIKE. No row means the valid main database was
    // not created either, so the names are checked before anything is created.
    EXPECT_EQ(SQL("SHOW DATABASES LIKE 'kelvos\\_jo'").LASTREC(), 0);
}

TEST(AdminCommands, MasterPasswordIsSetFromStandardInput)
{
    QTemporaryDir home;
    // Without --password-stdin the password is still read from standard input. The trailing
    // newline is not part of the stored password.
    const Outcome set = admin({"set-master-password"}, home.path(), {}, "Új mester-jelszó, 2\n");
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    const QString ini = QDir(home.path()).filePath("kelvos.ini");
    // The output names the ini file it wrote.
    EXPECT_TRUE(set.out.contains(ini)) << set.out.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
    // Only the permission bits are compared: the file must be readable and writable by its owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The in-process home folder is switched to the tool's folder so the library reads the same
    // kelvos.ini. It is restored at the end so later tests see the original folder.
    const QString previousHome = homeDir();
    setHomeDir(home.path());
    EXPECT_EQ(serverListMasterPassword(), "Új mester-jelszó, 2");
    // Nothing on standard input changes nothing.
    const Outcome empty = admin({"set-master-password", "--password-stdin"}, home.path());
    // An empty input ends with exit code 2, and the password read back is still the one from the
    // first run.
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_EQ(serverListMasterPassword(), "Új mester-jelszó, 2");
    // The "\r\n" ending is stripped as a whole, so no carriage return remains in the stored
    // password.
    const Outcome again = admin({"set-master-password", "--password-stdin"}, home.path(), {}, "masik\r\n");
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(serverListMasterPassword(), "masik");
    setHomeDir(previousHome);
}
