// PDF invoices: the batch run's PDF step, registration with the mail queue
// and re-sending from the desk.
#include "invoicing/pdfszamla.h"

#include "data/eventlog.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "data/sqllog.h"
#include "desk/befiz_accountpage.h"
#include "invoicing/szlaforg.h"
#include "invoicing/szlanyom.h"
#include "platform/http.h"
#include "platform/paths.h"
#include "platform/print_pdf.h"
#include "platform/ui.h"
#include "shell/rendszer.h"
#include "taxauthority/navlog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kelvos {

namespace {

// The module name under which esemeny writes event-log entries, each at level "error".
const char *const kModul = "CsopSzlaKesz";
const char *const kLog = "PdfSzamla.log";
const char *const kErrorLog = "PdfSzamla_ERROR.log";
// The folder that receives the request and response documents that SENDPDFINVOICE writes.
const QString kXmlFolder = QStringLiteral("PdfInvoice_ToEmailServer");

void naplo(const QString &text)
{
    SQLLOG(text.toStdString(), kLog);
}

void hibaNaplo(const QString &text)
{
    SQLLOG(text.toStdString(), kErrorLog);
}

void esemeny(const QString &text, const QString &subId)
{
    ESEMENYNAPLO(kModul, text.toStdString(), subId.toStdString(), "error");
}

QString bejegyzesHiba(const QString &number)
{
    return QStringLiteral("A SZAMLA_") + number +
           QStringLiteral(".pdf filet nem sikerült a küldő szerver felé bejegyezni! Kérem ellenőrizze a számla file "
                          "meglétét, a hash-t és a szükséges adatok, file-ok meglétét! Nézze át a LOG-okat!");
}

// "123" gives "ID000123". Ids longer than six digits are kept whole, so "1234567" gives
// "ID1234567".
QString idSzoveg(const QString &subId)
{
    return QStringLiteral("ID") + subId.trimmed().rightJustified(6, u'0');
}

// What the PDF step and the re-sending read of an invoice and its subscriber.
struct SzamlaAdat {
    // Stays false on a query error or when no header has the number; every other field then keeps
    // its default.
    bool found = false;
    QString number, subId, name, email, delivery, hash;
    long long queueId = 0;
    QDate kelt;
    qint64 created = 0;  // the header's creation, seconds since the epoch
};

SzamlaAdat szamlaAdat(const QString &number)
{
    SzamlaAdat a;
    // The LEFT JOIN keeps a header whose subscriber row is missing. It counts as found, with empty
    // name, email and delivery, so the PDF step skips it.
    Result r = SQL("SELECT h.sub_id, h.kelt, UNIX_TIMESTAMP(h.created) AS created_ts, "
                   "h.NavElectronicInvoiceHash, h.PdfInvoiceId, s.name, s.name2, s.email, s.szla_kezbesites "
                   "FROM invoiceheaders h LEFT JOIN subs s ON s.id=h.sub_id WHERE h.bizszam=" +
                   sqlQuote(number.trimmed().toStdString()));
    if (r.NETERR() || r.LASTREC() == 0)
        return a;
    const Row row = r.GETROW(1);
    a.found = true;
    a.number = number.trimmed();
    a.subId = QString::number(qlonglong(row.num("sub_id")));
    a.kelt = row.FIELDGET("kelt").date();
    a.created = qint64(row.num("created_ts"));
    a.hash = QString::fromStdString(row.text("NavElectronicInvoiceHash"));
    // A positive value is the queue entry that SENDPDFINVOICE stored, and it lets a resumed run
    // skip re-registering.
    a.queueId = static_cast<long long>(row.num("PdfInvoiceId"));
    const QString name = QString::fromStdString(row.text("name"));
    const QString name2 = QString::fromStdString(row.text("name2"));
    // Name "A" with name 2 "B" gives "A; B"; an empty name 2 leaves "A".
    a.name = name2.isEmpty() ? name : name + QStringLiteral("; ") + name2;
    a.email = QString::fromStdString(row.text("email"));
    a.delivery = QString::fromStdString(row.text("szla_kezbesites"));
    return a;
}

// The subscriber id is passed separately from `a` so that re-sending can use the caller's id
// instead of the header's.
PdfRegistration bejegyzes(const SzamlaAdat &a, const QString &subId, const QString &hash, const QString &templ)
{
    PdfRegistration r;
    r.number = a.number;
    r.subId = idSzoveg(subId);
    r.name = a.name;
    r.email = a.email;
    r.fileName = QStringLiteral("SZAMLA_") + a.number + QStringLiteral(".pdf");
    // The same format SENDPDFINVOICE parses back to find the month folder. An invalid date yields
    // text that will not parse there.
    r.date = a.kelt.toString(QStringLiteral("yyyy-MM-dd"));
    r.hash = hash;
    r.templ = templ;
    return r;
}

// True unless the update reports a network error.
bool hashMentese(const QString &number, const QString &hash)
{
    return !SQL("UPDATE invoiceheaders SET NavElectronicInvoiceHash=" + sqlQuote(hash.toStdString()) +
                " WHERE bizszam=" + sqlQuote(number.toStdString()))
                .NETERR();
}

// Renders the invoice's print lines into the file; false when there are none or the file cannot be written.
// `szamol`: the rendering counts as the invoice's print (not when it replaces a file whose rendering counted).
bool pdfRenderelese(const QString &number, const QString &path, bool szamol)
{
    // The 2020 reader is used, so the lines carry the header's group and community tax numbers.
    std::vector<SzlaSor> sorok = SZLAFORG2020(number);
    if (sorok.empty())
        return false;
    print::Document doc(QStringLiteral("Szamla_") + number);
    doc.info = pdfSzamlaInfo(number);
    SzlaNyomBeallitas b;
    b.mode = 3;
    b.pdf = true;
    b.utolsoBefizetes = true;
    b.csekkEgyenlegre = true;
    b.csekkFajta = kTakszovCsekk;
    // The caller passes false when this rendering replaces a stopped run's file whose rendering
    // was already counted.
    b.novel = szamol;
    SZLANYOM2020(doc, sorok, b);
    print::PdfProperties properties;
    properties.created = QDateTime::currentDateTime();
    properties.outlineMode = true;
    QString error;
    if (print::writePdf(doc, path, properties, &error))
        return true;
    QFile::remove(path);  // no half-written file is taken for the invoice's
    return false;
}

// A file left by a stopped run of this invoice: written after its header was
// made while the header has no digest yet. Such a file is replaced.
bool felbehagyottFajl(const SzamlaAdat &a, const QString &path)
{
    // A header that already holds a digest means the step finished its file. A header without a
    // creation time cannot be compared. In neither case is the file a stopped run's. With created
    // 1000, a file modified at 1005 counts as left behind, and one modified at 990 does not.
    if (!a.hash.isEmpty() || a.created <= 0)
        return false;
    return QFileInfo(path).lastModified().toSecsSinceEpoch() >= a.created;
}

}  // namespace

QString pdfSzamlaMappa(const QDate &kelt)
{
    // The year has four digits and the month two, so each month of issue gets its own folder under
    // the drive root.
    return drivePath("Spool/PdfInvoices/" + kelt.toString(QStringLiteral("yyyy/MM")).toStdString());
}

QString pdfSzamlaFajl(const QString &number, const QDate &kelt)
{
    // The number is trimmed so that padded input names the same file as the header's number.
    return pdfSzamlaMappa(kelt) + QStringLiteral("/SZAMLA_") + number.trimmed() + QStringLiteral(".pdf");
}

print::DocumentInfo pdfSzamlaInfo(const QString &number)
{
    // Fewer than six entries in G.CEGTOMB are taken as not loaded, and SQLTOMBTOLT("1") is called
    // before the first entry is read as the operator's name.
    if (G.CEGTOMB.size() < 6)
        SQLTOMBTOLT("1");
    const QString ceg = G.CEGTOMB.value(0).trimmed();
    print::DocumentInfo info;
    info.author = QString::fromStdString(G.AUSER.login);
    info.creator = ceg;
    info.title = QStringLiteral("Számla");
    info.subject = QStringLiteral("Számlaszám: ") + number.trimmed();
    info.keywords = QStringLiteral("Számla, ") + ceg + QStringLiteral(", KTV, Internet, Telefon");
    return info;
}

QString pdfSzamlaHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The file is streamed into the hash, and a read failure part way through also yields "".
    if (!hash.addData(&file))
        return {};
    // 32 digest bytes become 64 upper-case hexadecimal characters.
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

bool SENDPDFINVOICE(const PdfRegistration &input, bool quiet)
{
    // Every failure after the wait indicator is on returns through this: it switches the indicator
    // off, shows the box unless quiet, and returns false.
    const auto failed = [quiet] {
        ui::WAITOFF();
        if (!quiet)
            ui::MSGBOX(QStringLiteral("Nem sikerült elküldeni a szervernek a PDF számla bejegyzést!\r\nKérem nézze át "
                                      "a logot: LOG/PdfSzamla.log"),
                       QStringLiteral("Hibaüzenet:"), ui::Icon::Error);
        return false;
    };
    if (!http::tlsAvailable()) {
        ui::MSGBOX(QStringLiteral("SSL szükséges! Nem tudom így megnyitni a szervert!"));
        return false;
    }
    // The file is looked up in the folder derived from the record's date, so a date that does not
    // parse as yyyy-MM-dd fails the check below.
    const QDate kelt = QDate::fromString(input.date, QStringLiteral("yyyy-MM-dd"));
    const QString path = pdfSzamlaMappa(kelt) + u'/' + input.fileName;
    // The file name is a plain name inside the month's folder.
    const bool plainName = !input.fileName.contains(u'/') && !input.fileName.contains(u'\\');
    if (!kelt.isValid() || !plainName || !QFileInfo::exists(path)) {
        naplo(QStringLiteral("Nem létezik a(z) '") + path + QStringLiteral("' file. Nem próbálkozok a küldéssel!"));
        return failed();
    }
    ui::WAITON(QStringLiteral("PDF számla bejegyzése QUEUE-ba"));
    PdfRegistration record = input;
    // A blank digest is replaced by a marker text so that the queue still gets an entry, with the
    // marker in place of a digest.
    if (record.hash.trimmed().isEmpty())
        record.hash = QStringLiteral("* * * ERROR * * * HIÁNYZÓ HASH * * * Kérem jelezze a szólgáltató felé, hogy "
                                     "pótolja a HASH-t! Köszönöm!");
    // A blank template defaults to "1", the first sending.
    if (record.templ.trimmed().isEmpty())
        record.templ = QStringLiteral("1");

    const PdfQueueSettings settings = pdfQueueSettings();
    const QString document = pdfQueueDocument(record, settings.nameSpace);
    // One stamp names both the request and response log files, so the pair can be matched.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    // The request is logged before the exchange, so it is on disk even when the login fails.
    XMLLOGV3(stamp + QStringLiteral("_PdfinvoiceToServer_Request.xml"), document, kXmlFolder);

    const PdfQueueAnswer answer = postPdfRegistration(settings, document);
    // Each failed step writes its own line to PdfSzamla_ERROR.log before failing. The answer body
    // of a failed post is not logged here.
    switch (answer.step) {
    case PdfQueueStep::LoginConnect:
        hibaNaplo(QStringLiteral("Nem sikerült beloginolni! PDF számla mentése nem sikerült!"));
        return failed();
    case PdfQueueStep::LoginPost:
        hibaNaplo(QStringLiteral("oConn - Post - Login adatok! PDF számla mentése nem sikerült!"));
        return failed();
    case PdfQueueStep::NoCookie:
        hibaNaplo(QStringLiteral("Nincs Cookie! PDF számla mentése nem sikerült!"));
        return failed();
    case PdfQueueStep::PostConnect:
        hibaNaplo(QStringLiteral("Nem sikerült megnyitni a PDF számla bejegyzését! PDF számla mentése nem sikerült!"));
        return failed();
    case PdfQueueStep::Post:
        hibaNaplo(QStringLiteral("Küldési hiba! PDF számla mentése nem sikerült!"));
        return failed();
    case PdfQueueStep::Done:
        break;
    }
    // This is logged on every Done before the id is checked, so a Done answer without an id leaves
    // both a success line and error lines.
    naplo(QStringLiteral("Sikeres küldés: {") + pdfRegistrationLine(record) + u'}');
    XMLLOGV3(stamp + QStringLiteral("_PdfinvoiceToServer_Response.xml"), QString::fromStdString(answer.body),
             kXmlFolder);
    const long long id = answer.entryId();
    if (id <= 0) {
        // An answer without an entry id registered nothing: the file will not be mailed.
        hibaNaplo(QStringLiteral("* Hibás válasz: ") + record.number + QStringLiteral(" Bejegyzés ID: ") + answer.id);
        hibaNaplo(answer.message + QStringLiteral(" :: ") + answer.comment);
        return failed();
    }
    naplo(QStringLiteral("Sikeres válasz: {") + record.number + QStringLiteral(" Bejegyzés ID: ") + QString::number(id) +
          u'}');
    naplo(QStringLiteral("-"));
    // The stored id is what pdfSzamlaKeszites later reads as queueId to skip registering a resumed
    // run's file again. If it is not stored, the call fails even though the queue took the entry.
    Result stored = SQL("UPDATE invoiceheaders SET PdfInvoiceId=" + std::to_string(id) +
                        " WHERE bizszam=" + sqlQuote(record.number.toStdString()));
    if (stored.NETERR()) {
        hibaNaplo(QStringLiteral("A(z) ") + record.number + QStringLiteral(" számla bejegyzés ID-ja (") +
                  QString::number(id) + QStringLiteral(") nem került a számla fejlécébe: ") +
                  QString::fromStdString(stored.errorText()));
        return failed();
    }
    ui::WAITOFF();
    return true;
}

PdfSzamlaLepes pdfSzamlaKeszites(const QString &number, long long runId)
{
    PdfSzamlaLepes lepes;
    const SzamlaAdat a = szamlaAdat(number);
    // The step only runs for delivery exactly "Email", a non-empty address and a valid issue date.
    // Otherwise every flag of the result stays false.
    if (!a.found || a.delivery != QStringLiteral("Email") || a.email.isEmpty() || !a.kelt.isValid())
        return lepes;
    lepes.email = true;
    ensureFolder(pdfSzamlaMappa(a.kelt));
    lepes.path = pdfSzamlaFajl(a.number, a.kelt);
    // The step ran for this invoice before (a resumed run): its recorded file is only registered, when it is not yet.
    if (!a.hash.isEmpty() && pdfSzamlaHash(lepes.path) == a.hash) {
        lepes.fileThere = true;
        lepes.hash = a.hash;
        // When the header already has a queue id, the || skips sending.
        lepes.registered = a.queueId > 0 || SENDPDFINVOICE(bejegyzes(a, a.subId, a.hash, QStringLiteral("1")), true);
        if (!lepes.registered)
            esemeny(bejegyzesHiba(a.number), a.subId);
        return lepes;
    }
    // A file that is not a stopped run's is left in place. It is then hashed, recorded and
    // registered below like a new one.
    if (QFileInfo::exists(lepes.path) && !felbehagyottFajl(a, lepes.path)) {
        esemeny(QStringLiteral("A(z) ") + a.number +
                    QStringLiteral(" számlaszámú PDF file már létezett! Így nem tudtam létrehozni és a NAV-nak "
                                   "helytelenül lett felküldve! A számlát ANNUÁLNI kell és a hiba kijavítása után "
                                   "újra felküldeni!"),
                a.subId);
    } else {
        // A stopped run's file was rendered, and counted, before it was written.
        const bool sajat = QFile::remove(lepes.path);
        // The removal succeeds only for a stopped run's file, and that rendering is not counted
        // again. When no file was there, the removal fails and the print is counted.
        lepes.fileMade = pdfRenderelese(a.number, lepes.path, !sajat);
    }
    // Checked on disk, so a failed rendering ends in the event below.
    lepes.fileThere = QFileInfo::exists(lepes.path);
    if (!lepes.fileThere) {
        esemeny(QStringLiteral("Nem sikerült létrehozni a SZAMLA_") + a.number +
                    QStringLiteral(".pdf filet! Így a NAV-nak helytelenül tudtam felküldeni a számlaadatokat! A "
                                   "számlát ANNUÁLNI kell és újra felküldeni!"),
                a.subId);
        return lepes;
    }
    lepes.hash = pdfSzamlaHash(lepes.path);
    // The digest recorded here is what a resumed run compares against at the top of this function.
    SQL("UPDATE invoiceheaders SET nyomtatva=1, NavInvoiceAppearance='ELECTRONIC', NavElectronicInvoiceHash=" +
        sqlQuote(lepes.hash.toStdString()) + " WHERE bizszam=" + sqlQuote(a.number.toStdString()));
    // A runId of 0 or less counts nothing.
    if (runId > 0)
        SQL("UPDATE cities_for_invoices SET count_prn_email=count_prn_email+1 WHERE id=" + std::to_string(runId));
    // A failed registration only reaches the event log; the result still reports the file and its
    // digest.
    lepes.registered = SENDPDFINVOICE(bejegyzes(a, a.subId, lepes.hash, QStringLiteral("1")), true);
    if (!lepes.registered)
        esemeny(bejegyzesHiba(a.number), a.subId);
    return lepes;
}

PdfUjrakuldes CREATEPDFINVOICE(const QString &number, const QString &subId)
{
    const SzamlaAdat a = szamlaAdat(number);
    if (!a.found || !a.kelt.isValid()) {
        ui::MSGBOX(QStringLiteral("A kért számlaszámot nem találom az adatbázisban!"));
        return PdfUjrakuldes::Sikertelen;
    }
    const QString path = pdfSzamlaFajl(a.number, a.kelt);
    // A missing file is reported as archived; nothing is rendered again here.
    if (!QFileInfo::exists(path)) {
        ui::MSGBOX(QStringLiteral("A PDF file archívumba lett mozgatva. Ha szeretné ismét elküldeni, akkor az "
                                  "archívumból előkeresheti."));
        return PdfUjrakuldes::Sikertelen;
    }
    // The queue mails to the subscriber's address: without one nothing would go out.
    if (a.email.isEmpty()) {
        ui::MSGBOX(QStringLiteral("Az előfizetőnek nincs e-mail címe, a PDF számla nem küldhető el! Kérem előbb "
                                  "adja meg az e-mail címét."));
        return PdfUjrakuldes::Sikertelen;
    }
    if (!ui::QUESTION(QStringLiteral("Szeretné újraküldeni a PDF számlát?")))
        return PdfUjrakuldes::Megszakitva;
    QString hash = a.hash;
    // The stored digest is preferred. Only a header without one gets the current file's digest
    // computed and saved before sending.
    if (hash.isEmpty()) {
        hash = pdfSzamlaHash(path);
        hashMentese(a.number, hash);
    }
    // The caller's subscriber id wins when given; an empty one falls back to the header's.
    // Template "2" marks a re-sending. Because the call is not quiet, a failure shows
    // SENDPDFINVOICE's box and then this one.
    if (SENDPDFINVOICE(bejegyzes(a, subId.isEmpty() ? a.subId : subId, hash, QStringLiteral("2")))) {
        ui::MSGBOX(QStringLiteral("A SZAMLA_") + a.number +
                   QStringLiteral(".pdf file sikeresen bejegyzésre került a küldő szerverre.\r\n(A szerver minden fél "
                                  "órában küldi el a küldendőket.)\r\n* * *\r\nJelenleg a TESZT üzemben még kézzel "
                                  "indítandó a küldés!\r\n* * *"));
        return PdfUjrakuldes::Elkuldve;
    }
    ui::MSGBOX(bejegyzesHiba(a.number), QString(), ui::Icon::Error);
    esemeny(bejegyzesHiba(a.number), subId.isEmpty() ? a.subId : subId);
    return PdfUjrakuldes::Sikertelen;
}

void CREATEPDFINVOICE()
{
    // The number comes from column 1 of the desk's invoice grid and the subscriber from
    // G.AKTPARTID. The result of the attempt is not used.
    const QString number = accountSelectedCell(QStringLiteral("Grid_Szamla"), 1);
    if (number.isEmpty()) {
        ui::MSGBOX(QStringLiteral("Válassz számlát !"));
        return;
    }
    CREATEPDFINVOICE(number, QString::fromStdString(G.AKTPARTID));
}

}  // namespace kelvos
