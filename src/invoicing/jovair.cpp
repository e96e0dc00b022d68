/*
 * Builds a crediting invoice by copying the credited invoice's header and "S" lines into new rows.
 * The copies carry negated quantities, a drawn number and a reset report state, all written in one
 * transaction. creditAndReport picks the number from its argument or from the desk selection, then
 * readAndWrite reads the header and lines. writeCredit draws the number, locks and rechecks the
 * credited header, and inserts the header copy, the back link and the line copies through
 * copyStatement with headerValue and lineValue overrides. Only a stored crediting invoice is then
 * reported as STORNO, status-checked and shown on a refreshed desk.
 */
#include "invoicing/jovair.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "data/transaction.h"
#include "desk/befiz_accountpage.h"
#include "desk/pult.h"
#include "invoicing/invoicemodel.h"
#include "platform/ui.h"
#include "taxauthority/checkinvoices.h"
#include "taxauthority/navapi.h"

#include <QDate>

#include <set>

namespace kelvos {

namespace {

// Grid columns read by selectedInvoice: 0 holds the invoice date text, 1 holds its number.
const QString kInvoiceGrid = QStringLiteral("Grid_Szamla");
constexpr int kGridDate = 0, kGridNumber = 1;

// The report state a crediting invoice starts with: never sent, so nothing is
// known (NULL, as on a new invoice; a stored transaction id, even the text
// "Null", would tell the client the invoice had been accepted already).
const std::set<std::string> kNullTexts = {"NavTransactionId",      "NavInvoiceStatus",
                                          "NavValidationResultCode", "NavTransactionIdAnnul",
                                          "NavInvoiceStatusAnnul",  "NavValidationResultCodeAnnul"};

void refuse(const QString &text)
{
    ui::MSGBOX(text, QStringLiteral("Hiba"), ui::Icon::Error);
}

// A text as stored: the connection pads texts to their column's width.
std::string rightTrimmed(std::string text)
{
    // For "ABC  " the last non-space is at 2, so the text is cut from 3 on. For an empty or
    // all-space text find_last_not_of gives npos, npos + 1 wraps to 0, and the result is "".
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A stored value as a statement literal: texts as they are, dates as text,
// numbers in plain notation, NULL as NULL.
std::string literal(const Value &value)
{
    // An invalid date becomes NULL rather than an empty quoted text; a logical value becomes 1 or
    // 0.
    switch (value.kind()) {
    case Value::Kind::Nil: return "NULL";
    case Value::Kind::Number: return NUMTEXT(value.num());
    case Value::Kind::Date: return value.date().isValid() ? sqlQuote(value.date().toString(Qt::ISODate).toStdString()) : "NULL";
    case Value::Kind::Logical: return value.isTrue() ? "1" : "0";
    case Value::Kind::Text: return sqlQuote(rightTrimmed(value.str()));
    }
    return "NULL";
}

// "INSERT INTO table (columns) VALUES (...), (...)" of the rows, every column but `id`
// copied unless `replace` gives its new value (a literal) for that row.
template <class Replace>
std::string copyStatement(const char *table, Result &rows, Replace replace)
{
    // The column list skips `id` so the server gives the copies new ids; all rows go into one
    // multi-row INSERT.
    std::string columns, values;
    // Callers pass non-empty results: readAndWrite refuses zero lines and writeCredit fails on a
    // missing header, so VALUES always gets at least one tuple.
    for (int c = 1; c <= rows.FCOUNT(); ++c)
        if (rows.FIELDNAME(c) != "id")
            columns += (columns.empty() ? "`" : ", `") + rows.FIELDNAME(c) + "`";
    for (long i = 1; i <= rows.LASTREC(); ++i) {
        const Row row = rows.GETROW(i);
        std::string tuple;
        for (int c = 1; c <= rows.FCOUNT(); ++c) {
            const std::string name = rows.FIELDNAME(c);
            if (name == "id")
                continue;
            // An empty string from `replace` means "copy the stored value", so every override must
            // return a non-empty literal.
            std::string value = replace(row, name);
            tuple += (tuple.empty() ? "" : ", ") + (value.empty() ? literal(row.FIELDGET(c)) : value);
        }
        values += (values.empty() ? "(" : ", (") + tuple + ")";
    }
    return std::string("INSERT INTO ") + table + " (" + columns + ") VALUES " + values;
}

std::string negated(const Row &row, const std::string &column)
{
    // A stored 1000 becomes "-1000"; a stored -250 becomes "250".
    return NUMTEXT(-row.num(column));
}

std::string headerValue(const Row &h, const std::string &column, const std::string &credited, const std::string &number,
                        const std::string &today)
{
    if (column == "bizszam")
        return number;
    // The header's quantity and amount totals are negated; any other amount column is copied
    // unchanged.
    if (column == "db" || column == "netto" || column == "afa" || column == "brutto")
        return negated(h, column);
    if (column == "tipus")
        return "'JOVAIR'";
    if (column == "megjegyzes")
        return sqlQuote(credited + " sz. számla jóváírása");
    if (column == "NavOriginalInvoiceNumber")
        return credited;
    // '1' when the credited header holds no transaction id, '0' when it holds one.
    if (column == "NavModifyWithoutMaster")
        return h.text("NavTransactionId").empty() ? "'1'" : "'0'";
    if (kNullTexts.count(column) > 0)
        return "NULL";
    // Error flags, upload state, PDF id and print counter start at zero, so the copy counts as
    // never uploaded and never printed.
    if (column == "NavError" || column == "NavErrorAnnul" || column == "UploadedToNAV" || column == "PdfInvoiceId"
        || column == "nyomtatva")
        return "0";
    // Set to 1 outright; HAVETOUPLOADTONAV is not consulted for crediting invoices.
    if (column == "HaveToUploadToNAV" || column == "NavInvoiceIndex")
        return "1";
    if (column == "kelt")
        return sqlQuote(today);
    // Any column not listed here, such as the buyer's data, is copied as stored.
    return {};
}

std::string lineValue(const Row &line, const std::string &column, const std::string &credited,
                      const std::string &number, const std::string &today, long lineCount)
{
    if (column == "biz")
        return sqlQuote(number);
    if (column == "datum")
        return sqlQuote(today);
    // Only the quantity is negated on lines; unit price and VAT rate are copied, so each line's
    // value turns negative through its quantity.
    if (column == "db")
        return negated(line, column);
    if (column == "tipus")
        return "'JOVAIR'";
    if (column == "megj")
        return sqlQuote(credited + " sz. számla jóváírása");
    if (column == "nyomtatva")
        return "0";
    // With 3 lines, the line with NavLineNumber 2 gets the reference 3 + 2 = 5.
    if (column == "NavLineNumberReference")
        return std::to_string(lineCount + static_cast<long long>(line.num("NavLineNumber")));
    return {};
}

// True when the invoice is a crediting invoice or has been credited already.
bool creditedOrCrediting(const Row &header)
{
    // A JOVAIR invoice is itself a crediting invoice. A SZAMLA with NavOriginalInvoiceNumber above
    // 0 carries the back link writeCredit stores, so it has been credited.
    return header.text("jel") == "S"
           && (header.text("tipus") == "JOVAIR"
               || (header.text("tipus") == "SZAMLA" && header.num("NavOriginalInvoiceNumber") > 0));
}

const QString kSecondCredit = QStringLiteral("Jóváírt vagy jóváíró számláról nem lehet további jóváírást készíteni!");

bool refusedAsCredited(const std::string &credited)
{
    // Same test as creditedOrCrediting, run without a lock before anything is read or written;
    // writeCredit repeats it under the lock.
    Result r = SQL("Select jel, tipus, NavOriginalInvoiceNumber RefNumber FROM invoiceheaders WHERE bizszam="
                   + sqlQuote(credited) + " AND ((jel='S' AND tipus='JOVAIR') OR (jel='S' AND tipus='SZAMLA' AND "
                   "NavOriginalInvoiceNumber > 0))");
    if (r.LASTREC() == 0)
        return false;
    refuse(kSecondCredit);
    return true;
}

enum class Write { Done, Refused, Failed };

// The transaction: number, guard, header copy, link, lines.
Write writeCredit(const std::string &credited, Result &lines, QString &number)
{
    Transaction t;
    if (!t.started())
        return Write::Failed;
    // The number is the first write inside the transaction, so it is bound to this crediting
    // invoice or given back with it.
    number = SZLASZAM();
    if (number.isEmpty())
        return Write::Failed;
    // FOR UPDATE holds the credited header until commit or rollback. A second writeCredit on the
    // same invoice waits here, then sees the link and is refused.
    Result header = SQL("SELECT * FROM invoiceheaders WHERE jel='S' AND bizszam=" + sqlQuote(credited) + " FOR UPDATE");
    if (header.NETERR() || header.LASTREC() == 0)
        return Write::Failed;
    // Another clerk may have credited it since it was read: the lock makes this answer final.
    if (creditedOrCrediting(header.GETROW(1))) {
        t.rollback();
        refuse(kSecondCredit);
        return Write::Refused;
    }
    const std::string m = number.toStdString();
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    // Needed by every line's NavLineNumberReference, so it is taken before the line copy is built.
    const long lineCount = lines.LASTREC();
    const std::string copy = copyStatement("invoiceheaders", header, [&](const Row &h, const std::string &column) {
        return headerValue(h, column, credited, m, today);
    });
    const std::string lineCopy = copyStatement("invoices", lines, [&](const Row &l, const std::string &column) {
        return lineValue(l, column, credited, m, today, lineCount);
    });
    // Header copy, back link, then line copies; the first statement that fails stops the rest and
    // the write reports Failed.
    if (SQL(copy).NETERR()
        || SQL("UPDATE invoiceheaders SET NavOriginalInvoiceNumber=" + sqlQuote(m) + " WHERE bizszam=" + sqlQuote(credited))
               .NETERR()
        || SQL(lineCopy).NETERR())
        return Write::Failed;
    switch (t.commit()) {
    case CommitOutcome::Done:
        return Write::Done;
    case CommitOutcome::Failed:
        return Write::Failed;
    case CommitOutcome::Unknown:
        // Settled on the new connection: the link is the transaction's last word on the header.
        return SQL("SELECT id FROM invoiceheaders WHERE bizszam=" + sqlQuote(credited)
                   + " AND NavOriginalInvoiceNumber=" + sqlQuote(m))
                           .LASTREC()
                       > 0
                   ? Write::Done
                   : Write::Failed;
    }
    return Write::Failed;
}

// The desk's selected invoice after its checks; "" when refused.
QString selectedInvoice()
{
    // The invoice number comes from the selected row's number column; "" means no row is selected.
    const QString number = accountSelectedCell(kInvoiceGrid, kGridNumber);
    if (number.isEmpty()) {
        refuse(QStringLiteral("Válassz számlát!"));
        return {};
    }
    // The year is the first four characters of the date cell, compared with the desk's current
    // year; any other year is refused as archive.
    if (accountSelectedCell(kInvoiceGrid, kGridDate).left(4).toInt() != pultNow().date().year()) {
        refuse(QStringLiteral("Az ARCHIVBAN nem javíthat!"));
        return {};
    }
    return number;
}

void refreshDesk()
{
    FOLYOSZLA();
    accountSelectRow(kInvoiceGrid, kGridNumber);
}

// Reads the credited header and lines, then writes; the second-credit check was made.
Credit readAndWrite(const QString &invoiceNumber)
{
    const std::string credited = invoiceNumber.toStdString();
    // Read here only to refuse a missing header; writeCredit reads it again under the lock.
    Result header = SQL("Select * FROM invoiceheaders WHERE jel=" + sqlQuote("S") + " and invoiceheaders.bizszam="
                        + sqlQuote(credited));
    if (header.LASTREC() == 0) {
        refuse("Nem találom a számlafej rekordot a számlaszám alapján! Számlaszám: " + invoiceNumber);
        return {};
    }
    Result lines = SQL("Select * FROM invoices WHERE jel=" + sqlQuote("S") + " and invoices.biz=" + sqlQuote(credited)
                       + " ORDER BY NavLineNumber, id");
    if (lines.NETERR())
        return {CreditStatus::Failed, {}};
    if (lines.LASTREC() == 0) {
        refuse("Nem találom a számla sorait! Számlaszám: " + invoiceNumber);
        // No lines: Refused, but with the number "0", which JOVAIR passes on.
        return {CreditStatus::Refused, QStringLiteral("0")};
    }
    QString number;
    switch (writeCredit(credited, lines, number)) {
    case Write::Done:
        return {CreditStatus::Written, number};
    case Write::Refused:
        // writeCredit has already shown the refusal, so only the default Refused result is
        // returned.
        return {};
    case Write::Failed:
        break;
    }
    refuse("A jóváíró számla mentése nem sikerült, semmi sem íródott ki. Számlaszám: " + invoiceNumber);
    return {CreditStatus::Failed, {}};
}

}  // namespace

Credit creditInvoice(const QString &invoiceNumber)
{
    // No question and no report on this path; only the second-credit check and the write.
    const QString credited = invoiceNumber.trimmed();
    if (refusedAsCredited(credited.toStdString()))
        return {};
    return readAndWrite(credited);
}

Credit creditAndReport(const QString &invoiceNumber, bool statusWindow)
{
    QString credited = invoiceNumber.trimmed();
    // An empty argument means the desk path: selection checks, second-credit check and
    // confirmation question.
    const bool fromDesk = credited.isEmpty();
    if (fromDesk) {
        credited = selectedInvoice();
        if (credited.isEmpty())
            return {};
        if (refusedAsCredited(credited.toStdString()))
            return {};
        if (!ui::QUESTION(QStringLiteral("A jelenlegi alapján jóváíró számla készítése"), QStringLiteral("?")))
            return {};
    }
    // The desk path has already run refusedAsCredited, so it goes straight to readAndWrite;
    // creditInvoice runs that check itself.
    const Credit credit = fromDesk ? readAndWrite(credited) : creditInvoice(credited);
    // Refused and Failed return before any report call, so the tax authority is contacted only for
    // a stored crediting invoice.
    if (credit.status != CreditStatus::Written)
        return credit;
    refreshDesk();
    // The report calls' outcomes are not checked here; the result stays Written whatever they do.
    NAVRESTAPIV3(QStringLiteral("ManageInvoiceRequest"), credit.number, QStringLiteral("STORNO"));
    NAVRESTAPIV3(QStringLiteral("CheckFromNavInvoiceStatus"), credit.number, QStringLiteral("WAIT_5_SEC"));
    if (statusWindow)
        CHECKINVOICESFROMNAV(credit.number);
    refreshDesk();
    return credit;
}

QString JOVAIR(const QString &invoiceNumber)
{
    const Credit credit = creditAndReport(invoiceNumber, true);
    // Written gives the new number, the no-lines case gives "0", and every other outcome gives "".
    return credit.status == CreditStatus::Written || credit.number == QLatin1String("0") ? credit.number : QString();
}

}  // namespace kelvos
