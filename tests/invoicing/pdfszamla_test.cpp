// PDF invoices: the batch step's file, digest and registration, re-sending,
// and the mail queue's failures, against the queue stand-in over HTTPS.
#include "tests/support/admin_process.h"
#include "invoicing/pdfszamla.h"
#include "taxauthority/invoicedata.h"
#include "tests/invoicing/print_fixture.h"
#include "tools/sim/sim.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QFile>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// The password given to the Sim queue and to the settings. The first test checks that no written
// file but kelvos.ini contains it.
const std::string kSecret = "Tit0k-PdfSor-16x";

class PdfSzamla : public PrintFixture {
protected:
    std::unique_ptr<sim::Sim> queue;
    // The first day of the previous month, used as the invoices' issue date. The spool folder is
    // taken from this month, so it differs from today's.
    QDate kelt = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(-1);

    void SetUp() override
    {
        PrintFixture::SetUp();
        // The login becomes the PDF's Author field.
        G.AUSER.login = "pdfteszt";
        sim::SimConfig c;
        c.tlsCert = path("cert.pem").toStdString();
        c.tlsKey = path("key.pem").toStdString();
        ASSERT_TRUE(sim::writeSelfSignedCertificate(c.tlsCert, c.tlsKey, "127.0.0.1"));
        c.mailQueue.password = kSecret;
        c.mailQueue.spoolDir = path("Spool/PdfInvoices").toStdString();
        queue = std::make_unique<sim::Sim>(c);
        ASSERT_TRUE(queue->start());
        setInstallSetting("http/ca_file", QString::fromStdString(c.tlsCert));
        setInstallSetting("pdfqueue/url", QString::fromStdString(queue->baseUrl()));
        setInstallSetting("pdfqueue/user", QString::fromStdString(c.mailQueue.user));
        setInstallSetting("pdfqueue/password", QString::fromStdString(kSecret));
        setInstallSetting("pdfqueue/namespace", QString::fromStdString(c.mailQueue.nameSpace));
        // Subscriber 123 gets e-mail delivery and a second name with &, < and >, to check escaping
        // in the request and the log.
        exec("UPDATE subs SET name2='Árvíztűrő & <Társa>', email='kiss.odon@example.test', szla_kezbesites='Email' "
             "WHERE id=123");
    }
    void TearDown() override
    {
        // The queue is stopped before the base fixture tears down.
        queue->stop();
        PrintFixture::TearDown();
    }

    sim::MailQueue &mailQueue() { return queue->mailQueue(); }

    void emailInvoice(const std::string &number)
    {
        // One 5000 line with the accented text, issued on kelt and marked for e-mail delivery.
        invoice(number, {{"Kábel TV őrzött űrlap", 1, 5000}}, kelt.toString("yyyy.MM.dd"), 3, "invoices", "Email");
    }
    QString expectedPath(const QString &number) const
    {
        // Spool/PdfInvoices/<yyyy>/<MM>/SZAMLA_<number>.pdf, built from the issue month.
        return path("Spool/PdfInvoices/" + kelt.toString("yyyy/MM") + "/SZAMLA_" + number + ".pdf");
    }
    static QString header(const std::string &number, const char *column)
    {
        // CAST AS CHAR lets numeric columns be compared as text. The number goes into the query
        // unquoted.
        return QString::fromStdString(
            SQL(std::string("SELECT CAST(") + column + " AS CHAR) AS v FROM invoiceheaders WHERE bizszam=" + number)
                .GETROW(1)
                .text("v"));
    }
    static QStringList events(const char *type = "error")
    {
        QStringList texts;
        // Messages of the batch module of the given type, oldest first.
        Result r = SQL(std::string("SELECT msg FROM system_events WHERE modul='CsopSzlaKesz' AND type='") + type +
                       "' ORDER BY id");
        for (long i = 1; i <= r.LASTREC(); ++i)
            texts << QString::fromStdString(r.GETROW(i).text("msg"));
        return texts;
    }
    // Everything written below the working folder into files whose name ends so (the settings file left out).
    QString written(const QString &suffix) const
    {
        // The files' contents are joined in directory order. An empty suffix matches every file.
        QString all;
        for (QDirIterator it(home.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString file = it.next();
            QFile f(file);
            if (file.endsWith(suffix) && !file.endsWith("/kelvos.ini") && f.open(QIODevice::ReadOnly))
                all += QString::fromUtf8(f.readAll());
        }
        return all;
    }
    // The digest as a tool outside the program computes it.
    static QString sha256sum(const QString &file)
    {
        // The first field of sha256sum's output, upper-cased to match the stored digest.
        return runTool("sha256sum", {file}).section(u' ', 0, 0).toUpper();
    }
};

}  // namespace

TEST_F(PdfSzamla, BatchStepWritesThePdfByIssueDateRecordsItsDigestAndRegistersIt)
{
    // A run row whose count_prn_email should rise to 1 after the step.
    const long long run = exec("INSERT INTO cities_for_invoices (city_id, year, month) VALUES (1, '2026', '01')");
    emailInvoice("700001");

    const PdfSzamlaLepes step = pdfSzamlaKeszites("700001", run);
    ASSERT_TRUE(step.email && step.fileMade && step.registered);
    EXPECT_EQ(step.path, expectedPath("700001")) << "the folder of the issue date, not of today";

    const QString text = pdfText(step.path);
    EXPECT_TRUE(text.contains("Kábel TV őrzött űrlap")) << "every Hungarian letter through Windows-1250";
    EXPECT_TRUE(text.contains("Kiss Ödön"));
    EXPECT_TRUE(text.contains("eredeti példány"));
    // The first two lines of pdffonts output are headers. The regex requires "yes" in the emb
    // column, so every font must be embedded.
    const QStringList fonts = runTool("pdffonts", {step.path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString &font : fonts)
        EXPECT_TRUE(font.contains(QRegularExpression(" yes +(yes|no) +(yes|no) +\\d+ +\\d+$"))) << font.toStdString();
    const QString info = runTool("pdfinfo", {step.path});
    for (const char *line : {"Title:           Számla", "Subject:         Számlaszám: 700001",
                             "Keywords:        Számla, Kelvos Kábel Kft., KTV, Internet, Telefon",
                             "Author:          pdfteszt", "Creator:         Kelvos Kábel Kft.", "CreationDate:"})
        EXPECT_TRUE(info.contains(QString::fromUtf8(line))) << line << "\n" << info.toStdString();
    QFile raw(step.path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // /PageMode /UseOutlines makes viewers open the file with its outline panel shown.
    EXPECT_TRUE(raw.readAll().contains("/PageMode /UseOutlines"));

    const QString digest = sha256sum(step.path);
    EXPECT_EQ(digest.size(), 64);
    // The 64 hex digits are stored in the header. The appearance becomes ELECTRONIC, the print
    // count becomes 1, and PdfInvoiceId gets the queue's entry id 1.
    EXPECT_EQ(header("700001", "NavElectronicInvoiceHash"), digest);
    EXPECT_EQ(header("700001", "NavInvoiceAppearance"), "ELECTRONIC");
    EXPECT_EQ(header("700001", "nyomtatva"), "1");
    EXPECT_EQ(header("700001", "PdfInvoiceId"), "1");
    EXPECT_EQ(counter("SELECT MAX(nyomtatva) FROM invoices WHERE biz='700001'"), 1);
    EXPECT_EQ(counter(("SELECT count_prn_email FROM cities_for_invoices WHERE id=" + std::to_string(run)).c_str()), 1);
    const QString reported = XMLINVOICEWITHDISCOUNTV3(Value(QStringLiteral("700001")), "CREATE");
    // The tax-authority XML still says PAPER and does not carry the digest.
    EXPECT_TRUE(reported.contains("<invoiceAppearance>PAPER</invoiceAppearance>")) << "reported as paper all the same";
    EXPECT_FALSE(reported.contains(digest));

    const auto entries = mailQueue().entries();
    ASSERT_EQ(entries.size(), 1u);
    const QString date = kelt.toString("yyyy-MM-dd");
    EXPECT_EQ(entries[0].templ, "1");
    // The subscriber id is padded to six digits. The name joins name and name2 with "; ", arriving
    // unescaped.
    EXPECT_EQ(entries[0].subId, "ID000123");
    EXPECT_EQ(entries[0].name, "Kiss Ödön; Árvíztűrő & <Társa>") << "the texts arrive escaped and whole";
    EXPECT_EQ(entries[0].date, date.toStdString());
    EXPECT_EQ(entries[0].hash, digest.toStdString());

    const QString log = written("_PdfSzamla.log");
    EXPECT_TRUE(log.contains("Sikeres küldés: {700001|ID000123|Kiss Ödön; Árvíztűrő & <Társa>|kiss.odon@example.test|"
                             "SZAMLA_700001.pdf|" + date + "|" + digest + "|1}"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Sikeres válasz: {700001 Bejegyzés ID: 1}"));
    // The request escapes &, < and > as numeric character references.
    EXPECT_TRUE(written("_PdfinvoiceToServer_Request.xml").contains("<name>Kiss Ödön; Árvíztűrő &#38; &#60;Társa&#62;</name>"));
    EXPECT_TRUE(written("_PdfinvoiceToServer_Response.xml").contains("<id>1</id>"));
    // Scans every written file except kelvos.ini.
    EXPECT_FALSE(written("").contains(QString::fromStdString(kSecret)) ) << "the queue's password is in no file but kelvos.ini";
    EXPECT_TRUE(events().isEmpty()) << events().join('\n').toStdString();
}

TEST_F(PdfSzamla, BatchStepKeepsAnOlderFileButReplacesTheOneAStoppedRunLeft)
{
    struct Case {
        std::string number;
        bool older;  // the file is older than the invoice's header
    };
    for (const Case &c : {Case{"700002", true}, Case{"700003", false}}) {
        SCOPED_TRACE(c.number);
        emailInvoice(c.number);
        const QString file = expectedPath(QString::fromStdString(c.number));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("%PDF-1.4 regi\n");
        old.flush();
        // Moving the file's time back an hour makes it older than the invoice header, so the step
        // keeps it.
        if (c.older)
            old.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
        old.close();

        // The stopped run counted the print of its file.
        exec("UPDATE invoices SET nyomtatva=1 WHERE biz='" + c.number + "'");
        const PdfSzamlaLepes step = pdfSzamlaKeszites(QString::fromStdString(c.number), 0);
        // Only the file left by the stopped run, which is newer than the header, is rewritten. The
        // print count stays at 1 either way.
        EXPECT_EQ(step.fileMade, !c.older);
        EXPECT_EQ(pdfText(file).contains("Kábel TV"), !c.older);
        EXPECT_EQ(pdfText(file).contains("eredeti példány"), !c.older) << "the replaced file is the original";
        EXPECT_EQ(counter(("SELECT MAX(nyomtatva) FROM invoices WHERE biz='" + c.number + "'").c_str()), 1);
        // The digest of whichever file is there is stored.
        EXPECT_EQ(header(c.number, "NavElectronicInvoiceHash"), sha256sum(file));
        EXPECT_TRUE(step.registered) << "the file that is there is registered either way";
    }

    // Run again (a resumed run): a registered invoice is left alone, one the queue did not take is registered.
    emailInvoice("700006");
    // With logins refused, 700006's file is written but not registered.
    mailQueue().refuseLogins(true);
    EXPECT_FALSE(pdfSzamlaKeszites("700006", 0).registered);
    mailQueue().refuseLogins(false);
    const size_t registered = mailQueue().entries().size();
    EXPECT_TRUE(pdfSzamlaKeszites("700002", 0).registered);
    const PdfSzamlaLepes again = pdfSzamlaKeszites("700006", 0);
    EXPECT_TRUE(again.registered);
    EXPECT_FALSE(again.fileMade);
    // Exactly one new entry, for 700006: the second call for the registered 700002 sent nothing.
    // 700006's file from the failed attempt is reused, so fileMade is false.
    ASSERT_EQ(mailQueue().entries().size(), registered + 1);
    EXPECT_EQ(mailQueue().entries().back().invoiceNumber, "700006");
    // Only 700002's kept older file raises the "már létezett" event; 700006's own earlier file
    // does not.
    EXPECT_EQ(events().filter("már létezett").size(), 1) << "the recorded file is the invoice's own";
    ASSERT_FALSE(events().isEmpty());
    EXPECT_EQ(events()[0], "A(z) 700002 számlaszámú PDF file már létezett! Így nem tudtam létrehozni és a NAV-nak "
                           "helytelenül lett felküldve! A számlát ANNUÁLNI kell és a hiba kijavítása után újra felküldeni!");
}

TEST_F(PdfSzamla, EmailSubscriberWithoutAddressGetsNoPdfAndNoResend)
{
    // With no address, the invoice is not treated as e-mail: no file is made and no digest is
    // stored.
    exec("UPDATE subs SET email='' WHERE id=123");
    emailInvoice("700004");
    const PdfSzamlaLepes step = pdfSzamlaKeszites("700004", 0);
    EXPECT_FALSE(step.email);
    EXPECT_FALSE(QFileInfo::exists(expectedPath("700004")));
    EXPECT_EQ(header("700004", "NavElectronicInvoiceHash"), "");

    // A file made while the address was there is not registered to nobody.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(expectedPath("700004")).path()));
    QFile file(expectedPath("700004"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    // Even with a file present, a resend for an address-less subscriber fails with one message and
    // queues nothing.
    EXPECT_EQ(CREATEPDFINVOICE("700004", "123"), PdfUjrakuldes::Sikertelen);
    EXPECT_TRUE(mailQueue().entries().empty());
    ASSERT_EQ(scripted().messages.size(), 1);
    EXPECT_TRUE(scripted().messages[0].startsWith("Az előfizetőnek nincs e-mail címe"));
}

TEST_F(PdfSzamla, ResendComputesTheMissingDigestAndRegistersAgain)
{
    emailInvoice("700005");
    ASSERT_TRUE(pdfSzamlaKeszites("700005", 0).registered);
    // Clears the digest so the resend must compute it again.
    exec("UPDATE invoiceheaders SET NavElectronicInvoiceHash='' WHERE bizszam=700005");

    // Declining the question aborts the resend without queueing anything.
    scripted().answers = {false};
    EXPECT_EQ(CREATEPDFINVOICE("700005", "123"), PdfUjrakuldes::Megszakitva);
    EXPECT_EQ(mailQueue().entries().size(), 1u);

    scripted().answers = {true};
    // Accepting recomputes the digest and queues a second entry with template "2". The header then
    // records the queue's id 2.
    EXPECT_EQ(CREATEPDFINVOICE("700005", "123"), PdfUjrakuldes::Elkuldve);
    const QString digest = sha256sum(expectedPath("700005"));
    EXPECT_EQ(header("700005", "NavElectronicInvoiceHash"), digest) << "SHA-256, stored in the header";
    const auto entries = mailQueue().entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].templ, "2");
    EXPECT_EQ(entries[1].hash, digest.toStdString());
    EXPECT_EQ(header("700005", "PdfInvoiceId"), "2");
    // The log was not cleared between the two resends, so it holds both questions.
    EXPECT_EQ(scripted().log.filter("ask:").size(), 2);
    ASSERT_FALSE(scripted().messages.isEmpty());
    EXPECT_EQ(scripted().messages.last(),
              "A SZAMLA_700005.pdf file sikeresen bejegyzésre került a küldő szerverre.\r\n(A szerver minden fél órában "
              "küldi el a küldendőket.)\r\n* * *\r\nJelenleg a TESZT üzemben még kézzel indítandó a küldés!\r\n* * *");

    // A moved file: the message, and no question.
    QFile::remove(expectedPath("700005"));
    scripted().clear();
    // A missing file fails with the archive message alone, without asking first.
    EXPECT_EQ(CREATEPDFINVOICE("700005", "123"), PdfUjrakuldes::Sikertelen);
    EXPECT_EQ(scripted().messages, QStringList{"A PDF file archívumba lett mozgatva. Ha szeretné ismét elküldeni, akkor "
                                               "az archívumból előkeresheti."});
}

TEST_F(PdfSzamla, QueueFailuresAreFailedRegistrations)
{
    struct Case {
        const char *what;
        std::function<void()> steer;
        QStringList errorLog;  // what PdfSzamla_ERROR.log gets
    };
    const std::vector<Case> cases = {
        {"refused login", [this] { mailQueue().refuseLogins(true); },
         {"oConn - Post - Login adatok! PDF számla mentése nem sikerült!"}},
        {"no cookie", [this] { mailQueue().withholdCookies(true); }, {"Nincs Cookie! PDF számla mentése nem sikerült!"}},
        {"dropped connection", [this] { mailQueue().dropConnections(true); },
         {"Küldési hiba! PDF számla mentése nem sikerült!"}},
        {"id 0", [this] { mailQueue().answerZeroIds(true); },
         {"* Hibás válasz: 7000%1 Bejegyzés ID: 0", "ERROR :: A bejegyzés most nem lehetséges."}},
        {"nobody listening", [] { setInstallSetting("pdfqueue/url", "https://127.0.0.1:1"); },
         {"Nem sikerült beloginolni! PDF számla mentése nem sikerült!"}},
    };
    int n = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Numbers run 700010 to 700014. Each case clears all four faults first, so only one is
        // active at a time.
        const QString number = QString::number(700000 + n++);
        emailInvoice(number.toStdString());
        mailQueue().refuseLogins(false);
        mailQueue().withholdCookies(false);
        mailQueue().dropConnections(false);
        mailQueue().answerZeroIds(false);
        c.steer();
        const PdfSzamlaLepes step = pdfSzamlaKeszites(number, 0);
        EXPECT_TRUE(step.fileThere);
        EXPECT_FALSE(step.registered);
        EXPECT_EQ(header(number.toStdString(), "PdfInvoiceId"), "0");
        // The file is made and its digest stored even though registration fails, and PdfInvoiceId
        // stays 0.
        EXPECT_EQ(header(number.toStdString(), "NavElectronicInvoiceHash"), sha256sum(step.path));
        const QString errors = written("_PdfSzamla_ERROR.log");
        for (const QString &line : c.errorLog)
            EXPECT_TRUE(errors.contains(line.contains("%1") ? line.arg(number.right(2)) : line)) << errors.toStdString();
        EXPECT_TRUE(events().contains("A SZAMLA_" + number + ".pdf filet nem sikerült a küldő szerver felé bejegyezni! "
                                      "Kérem ellenőrizze a számla file meglétét, a hash-t és a szükséges adatok, "
                                      "file-ok meglétét! Nézze át a LOG-okat!"));
        EXPECT_TRUE(scripted().messages.isEmpty()) << "the batch step asks nobody";
    }
    EXPECT_TRUE(mailQueue().entries().empty());

    // From the desk the same failure is shown, after the described log line.
    scripted().answers = {true};
    // The last case left the URL pointing at port 1, where nothing listens. The accepted resend
    // therefore fails, showing the log hint first and the registration message second.
    EXPECT_EQ(CREATEPDFINVOICE("700013", "123"), PdfUjrakuldes::Sikertelen);
    ASSERT_EQ(scripted().messages.size(), 2);
    EXPECT_EQ(scripted().messages[0],
              "Nem sikerült elküldeni a szervernek a PDF számla bejegyzést!\r\nKérem nézze át a logot: LOG/PdfSzamla.log");
    EXPECT_TRUE(scripted().messages[1].startsWith("A SZAMLA_700013.pdf filet nem sikerült a küldő szerver felé"));
}

TEST_F(PdfSzamla, AdminPdfResendAnswersYesAndExitsByOutcome)
{
    emailInvoice("700020");
    ASSERT_TRUE(pdfSzamlaKeszites("700020", 0).registered);
    const auto admin = [this](const QStringList &args) {
        // "--as" names the user; the log file then carries that name as prefix.
        const AdminRun r = runAdmin(QStringList{"pdf-resend"} + args, {home.path(), db.name(), home.path()});
        return std::make_pair(r.exitCode, r.err);
    };
    EXPECT_EQ(admin({"700020", "--as", "pdfadmin"}).first, 0);
    ASSERT_EQ(mailQueue().entries().size(), 2u);
    EXPECT_EQ(mailQueue().entries()[1].templ, "2");
    EXPECT_TRUE(written("pdfadmin_PdfSzamla.log").contains("Sikeres válasz: {700020 Bejegyzés ID: 2}"));

    // A queue failure exits 1 with the message on stderr. An unknown or non-numeric invoice exits
    // 2.
    mailQueue().refuseLogins(true);
    const auto refused = admin({"700020"});
    EXPECT_EQ(refused.first, 1) << "the queue failed";
    EXPECT_TRUE(refused.second.contains("nem sikerült a küldő szerver felé bejegyezni")) << refused.second.toStdString();
    EXPECT_EQ(admin({"799999"}).first, 2) << "no such invoice";
    EXPECT_EQ(admin({"12x"}).first, 2);
}
