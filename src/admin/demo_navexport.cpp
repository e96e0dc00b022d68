#include "admin/demo_navexport.h"

#include "data/sqlfunc.h"
#include "platform/paths.h"
#include "taxauthority/invoicedata.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>

namespace kelvos::admin {

namespace {

// A field of the file: tabs and line breaks would split records.
QByteArray field(const QString &text)
{
    QString clean = text.trimmed();
    clean.replace(QRegularExpression(QStringLiteral("[\\t\\r\\n]+")), QStringLiteral(" "));
    return clean.toUtf8();
}

QByteArray record(char kind, const QStringList &fields)
{
    QByteArray line(1, kind);
    for (const QString &f : fields)
        line += '\t' + field(f);
    return line + '\n';
}

// The stored validation text "ERROR: INVALID_CUSTOMER - message" as result code,
// error code and message; a bare code ("ERROR", "WARN") has neither of the others.
QStringList validationParts(const QString &stored)
{
    const QString text = stored.trimmed();
    if (text.isEmpty() || text == "Null")
        return {QString(), QString(), QString()};
    const qsizetype colon = text.indexOf(':');
    if (colon < 0)
        return {text, QString(), QString()};
    const QString rest = text.mid(colon + 1).trimmed();
    const qsizetype dash = rest.indexOf(QStringLiteral(" - "));
    return {text.left(colon).trimmed(), dash < 0 ? rest : rest.left(dash).trimmed(),
            dash < 0 ? QString() : rest.mid(dash + 3).trimmed()};
}

// Companies: every subscriber with a tax number of the form 12345678-1-12, once per number.
bool writeTaxpayers(QSaveFile &out, long &count)
{
    Result r = SQL("SELECT s.adoszam, s.name, s.hazszam, c.irsz, c.name AS city, st.kozterulet_neve, "
                   "st.kozterulet_tipusa FROM subs s LEFT JOIN cities c ON c.id=s.city_id "
                   "LEFT JOIN streets st ON st.id=s.street_id WHERE s.adoszam<>'' ORDER BY s.id");
    if (r.NETERR())
        return false;
    static const QRegularExpression taxNumber(QStringLiteral("^(\\d{8})-?(\\d)-?(\\d{2})$"));
    QSet<QString> seen;
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        const auto m = taxNumber.match(QString::fromStdString(row.text("adoszam")));
        if (!m.hasMatch() || seen.contains(m.captured(1)))
            continue;
        seen.insert(m.captured(1));
        out.write(record('T', {m.captured(1), m.captured(2), m.captured(3), QString::fromStdString(row.text("name")),
                               QString::fromStdString(row.text("irsz")), QString::fromStdString(row.text("city")),
                               QString::fromStdString(row.text("kozterulet_neve")),
                               QString::fromStdString(row.text("kozterulet_tipusa")),
                               QString::fromStdString(row.text("hazszam"))}));
        ++count;
    }
    return true;
}

// Invoices accepted with a transaction id. The newest accepted ones carry the
// document the client sends: building every document of a year would take the
// export tens of seconds and hundreds of megabytes.
bool writeInvoices(QSaveFile &out, long &count)
{
    Result r = SQL("SELECT bizszam, kelt, NavTransactionId, NavInvoiceStatus, NavValidationResultCode FROM invoiceheaders "
                   "WHERE UploadedToNAV=2 AND NavTransactionId<>'' AND NavTransactionId<>'Null' ORDER BY bizszam DESC");
    if (r.NETERR())
        return false;
    int documents = 0;
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        const QString number = QString::number(qlonglong(row.num("bizszam")));
        QString status = QString::fromStdString(row.text("NavInvoiceStatus"));
        if (status.isEmpty() || status == "Null")
            status = QStringLiteral("RECEIVED");
        QString data;
        if (status == "DONE" && documents < kNavDemoDocuments) {
            data = QString::fromLatin1(XMLINVOICEWITHDISCOUNTV3(Value(number.toStdString()), "CREATE").toUtf8().toBase64());
            ++documents;
        }
        out.write(record('I', QStringList{number, QString::fromStdString(row.text("NavTransactionId")), status}
                                  + validationParts(QString::fromStdString(row.text("NavValidationResultCode")))
                                  + QStringList{row.FIELDGET("kelt").date().toString(Qt::ISODate), data}));
        ++count;
    }
    return true;
}

}  // namespace

std::string exportNavDemo(const std::string &file, NavDemoCounts &counts)
{
    QSaveFile out(QString::fromStdString(file));
    if (!out.open(QIODevice::WriteOnly))
        return "A fájl nem írható: " + file;
    out.write("# kelvos-sim Online Invoice demo data\n");
    // The invoice data builder archives every document it makes as an upload's;
    // these are no uploads, so that archive goes to a folder dropped afterwards.
    const QString home = homeDir();
    QTemporaryDir scratch;
    setHomeDir(scratch.path());
    const bool read = writeTaxpayers(out, counts.taxpayers) && writeInvoices(out, counts.invoices);
    setHomeDir(home);
    if (!read)
        return "Az adatbázis nem olvasható.";
    if (!out.commit())
        return "A fájl nem írható: " + file;
    return {};
}

}  // namespace kelvos::admin
