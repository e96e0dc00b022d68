// Secrets on the workstation: kelvos.ini, the server list and the tax
// authority archive are their owner's only, and wider rights are reported at start.
#include "data/globals.h"
#include "platform/paths.h"
#include "shell/secretfiles.h"
#include "shell/szerverek_tabla.h"
#include "taxauthority/navlog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kelvos;

namespace {

// Returns the permission bits of a path, for example 0600 for a file that only its owner may read
// and write, or -1 when stat fails.
int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Each test gets an empty home folder of its own. The destructor sets the previous home back and
// resets LDEV.
struct SecretFiles : ::testing::Test {
    QTemporaryDir home;
    QString previousHome = homeDir();
    SecretFiles()
    {
        setHomeDir(home.path());
        G.AUSER.login = "ugyintezo";
        G.LDEV = true;
    }
    ~SecretFiles() override
    {
        G.LDEV = false;
        setHomeDir(previousHome);
    }

    // What a first run writes: the installation file, the server list and one archived exchange.
    void firstRun()
    {
        installSetting("serverlist/key", "~^!`|");
        // The server table is created, and one entry is saved into it.
        ASSERT_TRUE(ensureServerTable());
        ASSERT_EQ(saveServerEntry({0, {}, "Teszt", "127.0.0.1", "kelvos_teszt", "kelvos", "titok"}), "");
        // Archiving one exchange creates the month folders under XML along with their files.
        XMLLOGV3("proba.xml", "<a/>", "TokenExchange");
        createNavFolders();
    }
};

}  // namespace

TEST_F(SecretFiles, FirstRunCreatesThemForTheOwnerOnly)
{
    firstRun();
    // The installation file and the server list are readable and writable by their owner only
    // (0600). Every folder listed below must be 0700.
    EXPECT_EQ(modeOf(iniPath()), 0600);
    EXPECT_EQ(modeOf(serverTablePath()), 0600);
    const QString month = navMonthFolder();
    for (const QString &folder : {homePath("XML"), month, month + "/LOG", month + "/TokenExchange",
                                  month + "/ManageInvoice", navMonthFolderName(QDate::currentDate(), false)})
        EXPECT_EQ(modeOf(QDir(homePath("XML")).filePath(folder)), 0700) << folder.toStdString();
    // At least 2 + 2 * 9 = 20 paths are watched as secrets.
    EXPECT_GE(secretPaths().size(), 2 + 2 * 9);
    // With only owner rights in place, nothing is warned.
    EXPECT_TRUE(warnAboutOpenSecrets().isEmpty());
}

TEST_F(SecretFiles, WiderRightsAreWarnedOnStandardErrorAndInTheErrorLog)
{
    firstRun();
    // Three paths are widened: the ini file to 644, the server list to 640 and one folder to 755.
    ASSERT_EQ(::chmod(QFile::encodeName(iniPath()).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(serverTablePath()).constData(), 0640), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(navMonthFolder() + "/TokenExchange").constData(), 0755), 0);

    // Standard error is captured only around the check, so `printed` holds just its output.
    testing::internal::CaptureStderr();
    const QStringList warnings = warnAboutOpenSecrets();
    const QString printed = QString::fromStdString(testing::internal::GetCapturedStderr());

    // One warning per widened path, in the order ini file, server list, folder.
    ASSERT_EQ(warnings.size(), 3) << warnings.join('\n').toStdString();
    // The rights are given as octal digits without a leading zero, followed by the chmod command
    // that narrows them again.
    EXPECT_EQ(warnings[0], "Figyelem: mások is hozzáférnek ehhez a titkot tartalmazó fájlhoz: " + iniPath()
                               + " (jogai: 644). Javítás: chmod 600 \"" + iniPath() + "\"");
    EXPECT_TRUE(warnings[1].contains(serverTablePath() + " (jogai: 640)"));
    EXPECT_TRUE(warnings[2].contains("mappához") && warnings[2].contains("chmod 700"));
    QFile errorLog(QDir(homePath("LOG-TESZT")).filePath("kelvos_error.log"));
    ASSERT_TRUE(errorLog.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(errorLog.readAll());
    // Every warning must appear both on standard error and in kelvos_error.log under the home
    // folder.
    for (const QString &w : warnings) {
        EXPECT_TRUE(printed.contains(w));
        EXPECT_TRUE(logged.contains(w));
    }
}
