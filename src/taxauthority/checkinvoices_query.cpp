/*
 * Builds the SQL for the invoice status browser and reads the stored status answers.
 * CHECKINVOICES_SQL turns an InvoiceStatusFilter into a query over invoiceheaders rows with
 * HaveToUploadToNAV=1, returning nullopt when a number field is not a whole number;
 * CHECKINVOICES_DROPDOWNSQL lists the distinct values of one column; STOREDSTATUSANSWER loads the
 * saved answer for a transaction id and VALIDATIONDETAILS picks its validation fields.
 */
#include "taxauthority/checkinvoices_query.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "taxauthority/navapi.h"
#include "taxauthority/navframe.h"

#include <QFile>

#include <algorithm>

namespace kelvos {

namespace {

std::optional<long long> wholeNumber(const QString &text)
{
    bool ok = false;
    const long long n = text.trimmed().toLongLong(&ok);
    // " 12 " gives 12, while "-3", "1.5" or an empty text give nullopt.
    return ok && n >= 0 ? std::optional<long long>(n) : std::nullopt;
}

std::string dateLiteral(const QDate &date)
{
    return sqlQuote(date.toString(QStringLiteral("yyyy-MM-dd")).toStdString());
}

bool anyValue(const QString &choice)
{
    // An empty choice comes from a combo with no current item; "Összes" is the first entry
    // fillDropDown adds.
    return choice.isEmpty() || choice == QStringLiteral("Összes");
}

}  // namespace

std::optional<std::string> CHECKINVOICES_SQL(const InvoiceStatusFilter &filter, const QString &recheckedNumber)
{
    std::string sql =
        "SELECT id, sub_id, bizszam, megjegyzes as megj, kelt, fizhat, fizmod, storno, nev, irsz, varos, "
        "kozterulet_neve, kozterulet_tipusa, hazszam, adoszam, jel, tipus, keszites_mod, db, netto, brutto, "
        "finished, madetype, nyomtatva, create_user, created, NavTransactionId as TrId, NavError as error, "
        "NavInvoiceStatus as NavSt, NavValidationResultCode as ValidationResultCode "
        "FROM invoiceheaders WHERE 1 AND HaveToUploadToNAV=1 ";
    // A typed invoice number leaves out every other filter.
    if (!filter.invoiceNumber.trimmed().isEmpty()) {
        const std::optional<long long> number = wholeNumber(filter.invoiceNumber);
        if (!number)
            return std::nullopt;
        // An invoice-number search returns at once, with no period, upload state, fixed limits,
        // ordering or LIMIT.
        return sql + "AND bizszam=" + std::to_string(*number);
    }
    const std::optional<long long> limit = wholeNumber(filter.itemCount);
    if (!limit)
        return std::nullopt;
    sql += "AND kelt > " + sqlQuote(G.CNAVDATUMTOLNAGYOBB.trimmed().toStdString()) + " ";
    // If G.CNAVBIZSZAMTOLNAGYOBB is not a whole number, the lower limit falls back to 0.
    sql += "AND bizszam > " + std::to_string(wholeNumber(G.CNAVBIZSZAMTOLNAGYOBB).value_or(0)) + " ";
    // The clamp keeps uploaded within 1..4 and maps it to 0..3; for example, 3 becomes
    // UploadedToNAV = 2.
    sql += "AND UploadedToNAV = " + std::to_string(std::clamp(filter.uploaded, 1, 4) - 1) + " ";
    if (!recheckedNumber.trimmed().isEmpty())
        return sql + "AND bizszam=" + std::to_string(wholeNumber(recheckedNumber).value_or(-1));
    sql += "AND kelt BETWEEN " + dateLiteral(filter.from) + " AND " + dateLiteral(filter.to) + " ";
    if (!anyValue(filter.status))
        sql += "AND NavInvoiceStatus=" + sqlQuote(filter.status.toStdString()) + " ";
    if (!anyValue(filter.validation))
        sql += "AND NavValidationResultCode=" + sqlQuote(filter.validation.toStdString()) + " ";
    return sql + "ORDER BY id DESC LIMIT " + std::to_string(*limit);
}

std::string CHECKINVOICES_DROPDOWNSQL(const char *column, const QDate &from, const QDate &to)
{
    const std::string c = column;
    // NavError > 0 keeps only erroneous invoices, and GROUP BY yields each value once, in sorted
    // order.
    return "SELECT " + c + " AS Status FROM invoiceheaders WHERE NavError > 0 AND " + c + " Is Not Null AND kelt BETWEEN "
           + dateLiteral(from) + " AND " + dateLiteral(to) + " GROUP BY " + c + " ORDER BY " + c + " ";
}

ValidationDetails VALIDATIONDETAILS(const QByteArray &answer)
{
    // An empty answer gives all-empty details.
    if (answer.isEmpty())
        return {};
    const QString xml = QString::fromUtf8(answer);
    const auto message = [&xml](const char *child) {
        return GETXMLVALUEV3(xml, QStringLiteral("businessValidationMessages"), QString::fromLatin1(child)).trimmed();
    };
    const auto pointer = [&xml](const char *child) {
        return GETXMLVALUEV3(xml, QStringLiteral("pointer"), QString::fromLatin1(child)).trimmed();
    };
    return {message("validationResultCode"), message("validationErrorCode"), message("message"), pointer("tag"),
            pointer("value")};
}

QByteArray STOREDSTATUSANSWER(const QString &transactionId)
{
    if (transactionId.trimmed().isEmpty())
        return {};
    QFile file(storedStatusAnswerPath(transactionId.trimmed()));
    // An empty path or an unreadable file gives an empty answer.
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

}  // namespace kelvos
