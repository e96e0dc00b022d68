// The client's logs: month folders and file names with their blanks, one
// line per entry, masked secrets, the test mode's readable XML files.
#include "data/globals.h"
#include "taxauthority/navapi.h"
#include "taxauthority/navlog.h"
#include "tests/taxauthority/nav_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace kelvos;

namespace {

// A file that cannot be opened reads as an empty string, so the checks that follow fail instead of
// crashing.
QString readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

}  // namespace

TEST(NavLog, MonthFolderAndFileNamesKeepTheirBlanks)
{
    // The year is padded with spaces to five characters and the month to three. January 2021 gives
    // " 2021_  1", and test mode adds "-TESZT".
    EXPECT_EQ(navMonthFolderName(QDate(2021, 1, 1), false), " 2021_  1_NAV3");
    EXPECT_EQ(navMonthFolderName(QDate(2021, 12, 1), true), " 2021_ 12_NAV3-TESZT");
    // An empty kind adds nothing to the file name. "ERROR_" is put in front of the user's login.
    EXPECT_EQ(navLogFileName("", "admin", QDate(2021, 1, 9)), "NavRestApiV3_admin_ 2021_  1.log");
    EXPECT_EQ(navLogFileName("ERROR_", "admin", QDate(2024, 11, 9)), "NavRestApiV3_ERROR_admin_ 2024_ 11.log");
}

// Line breaks of either kind inside a message become single spaces, so each entry stays on one
// line. The warning and error flags are set only by their own log calls.
TEST(NavLog, EntriesAreOneLineEachAndSetTheFlags)
{
    test::PrivateHome home;
    G.AUSER.login = "ugyintezo";
    // LDEV selects test mode, so every log of this test goes into the month folder ending in
    // "-TESZT".
    G.LDEV = true;
    NAVLOGV3("első sor\r\nmásodik\nharmadik");
    NAVWARNINGLOGV3("figyelem");
    EXPECT_TRUE(G.LGLOBALNAVWARNING);
    EXPECT_FALSE(G.LGLOBALNAVERROR);
    NAVERRORLOGV3("hiba");
    EXPECT_TRUE(G.LGLOBALNAVERROR);

    const QString log = QDir(navMonthFolder()).filePath("LOG/" + navLogFileName("", "ugyintezo", QDate::currentDate()));
    const QStringList lines = readAll(log).split('\n');
    // Only NAVLOGV3's entry is in the plain log; the warning and the error go to their own files.
    // Splitting the file gives the leading empty line and one entry, with no trailing newline.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "");  // a new file begins with an empty line
    EXPECT_TRUE(lines[1].endsWith(": ugyintezo : első sor második harmadik")) << lines[1].toStdString();
    // Each entry starts with a date and time to the millisecond, followed by ": ".
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}: ").match(lines[1]).hasMatch());
    // In test mode no production log is written.
    EXPECT_EQ(home.files("NavRestApiV3_").filter("NAV3-TESZT").size(), 3);
    EXPECT_EQ(home.files("NavRestApiV3_").size(), 3);
}

// Secret element contents become eight asterisks in both modes. Only test mode also breaks the XML
// into lines so it can be read.
TEST(NavLog, XmlFilesAreMaskedAndReadableInTestMode)
{
    test::PrivateHome home;
    const QString xml = "<?xml version=\"1.0\"?><r><common:passwordHash cryptoType=\"SHA-512\">ABCDEF</common:passwordHash>"
                        "<exchangeToken>titok</exchangeToken><encodedExchangeToken>x</encodedExchangeToken>"
                        "<login>kelvos</login></r>";
    G.LDEV = true;
    // The third argument names the sub-folder of the month folder that receives the file.
    XMLLOGV3("proba.xml", xml, "TokenExchange");
    const QString stored = readAll(QDir(navMonthFolder()).filePath("TokenExchange/proba.xml"));
    EXPECT_FALSE(stored.contains("ABCDEF"));
    EXPECT_FALSE(stored.contains("titok"));
    EXPECT_TRUE(stored.contains("<exchangeToken>********</exchangeToken>"));
    // Test mode puts a line break between adjacent tags, so each element sits on its own line.
    EXPECT_TRUE(stored.contains(">\n<login>kelvos</login>\n<"));

    G.LDEV = false;
    // With no sub-folder given, the file goes straight into the month folder.
    XMLLOGV3("proba.xml", xml);
    const QString production = readAll(QDir(navMonthFolder()).filePath("proba.xml"));
    EXPECT_FALSE(production.contains('\n'));
    // A tag with attributes is masked too, and its attributes stay as they were.
    EXPECT_TRUE(production.contains("<common:passwordHash cryptoType=\"SHA-512\">********</common:passwordHash>"));
}

// Both months hold the same stored answer for T1. The lookup must return the newer month's file.
TEST(NavLog, StoredStatusAnswerIsFoundNewestMonthFirst)
{
    test::PrivateHome home;
    G.LDEV = true;
    for (const QDate &month : {QDate(2023, 12, 1), QDate(2024, 2, 1)}) {
        const QString folder = home.path() + "/XML/" + navMonthFolderName(month, true) + "/TransactionErrors";
        QDir().mkpath(folder);
        QFile f(folder + "/INVOICE_T1.xml");
        // Opening for writing creates an empty file, which is enough for the lookup to find it.
        f.open(QIODevice::WriteOnly);
    }
    EXPECT_TRUE(storedStatusAnswerPath("T1").endsWith("/ 2024_  2_NAV3-TESZT/TransactionErrors/INVOICE_T1.xml"))
        << storedStatusAnswerPath("T1").toStdString();
    EXPECT_EQ(storedStatusAnswerPath("T2"), "");
    // An id with a path component gives an empty result, even though T1 exists, so the id cannot
    // lead out of the folders.
    EXPECT_EQ(storedStatusAnswerPath("../T1"), "");
    G.LDEV = false;
    // Without LDEV the lookup searches only production folders, and this test created none.
    EXPECT_EQ(storedStatusAnswerPath("T1"), "");  // production looks only in its own folders
}

// Folders are made once and log files stay open between entries: whatever an
// operator removes meanwhile is made again by the next write, nothing is lost.
TEST(NavLog, RemovedFoldersAndLogsAreMadeAgainByTheNextWrite)
{
    test::PrivateHome home;
    G.AUSER.login = "ugyintezo";
    G.LDEV = true;
    G.LGLOBALNAVERROR = false;
    // The folders and the open log exist before anything is removed, so each removal below takes
    // away something already in use.
    createNavFolders();
    NAVLOGV3("első");
    XMLLOGV3("a.xml", "<a/>", "ManageInvoice");
    const QString month = navMonthFolder();
    const QString log = month + "/LOG/" + navLogFileName("", "ugyintezo", QDate::currentDate());

    struct Case {
        const char *removed;
        QString path;
    };
    // The removals grow from one log file up to the whole XML archive. Each step also removes what
    // the previous step's writes made again.
    for (const Case &c : {Case{"the log file", log}, Case{"the sub-folder", month + "/ManageInvoice"},
                          Case{"the month folder", month}, Case{"the whole archive", homePath("XML")}}) {
        SCOPED_TRACE(c.removed);
        // Folders need removeRecursively; the log file is removed as a plain file.
        if (QFileInfo(c.path).isDir())
            ASSERT_TRUE(QDir(c.path).removeRecursively());
        else
            ASSERT_TRUE(QFile::remove(c.path));
        NAVLOGV3(QString("után: ") + c.removed);
        XMLLOGV3("b.xml", "<b/>", "ManageInvoice");
        // The entry must appear in a file at the original path. This proves the writer noticed the
        // removal instead of writing into an unlinked file.
        EXPECT_TRUE(readAll(log).endsWith(QString(": ugyintezo : után: ") + c.removed));
        EXPECT_EQ(readAll(month + "/ManageInvoice/b.xml"), "<b/>");
        // 0x0077 masks the group and other permission bits of QFileDevice::Permissions, so none of
        // them may be set on a re-made month folder.
        EXPECT_EQ(QFileInfo(month).permissions().toInt() & 0x0077, 0);  // made again for the owner only
        // The dispatcher makes the other sub-folders again once the month folder has gone.
        createNavFolders();
        EXPECT_TRUE(QFileInfo(month + "/InvoiceDataResponse").isDir());
    }
    // Making files and folders again is not reported as an error.
    EXPECT_FALSE(G.LGLOBALNAVERROR);
    closeNavLogs();
    NAVLOGV3("újra nyitva");
    // After closeNavLogs the next entry opens the log again and appends to the existing file.
    EXPECT_TRUE(readAll(log).endsWith(": ugyintezo : újra nyitva"));
}
