#pragma once
// The invoice model shared by every writer of invoices: document numbers,
// the prepared line an invoice is assembled from, the header totals and the
// rules of rounding and of reporting to the tax authority.

#include <QDate>
#include <QString>
#include <vector>

namespace kelvos {

// The next invoice number ("SzamlaSzam"), shared by invoices, crediting and
// batch invoices; the next payment document number ("BizSzam"). Each draw is
// one statement on the server, so two workstations never get the same number.
// The counter lives in an InnoDB table: a draw belongs inside the writer's
// transaction (as its first write), where it locks the counter until COMMIT and
// goes back with a ROLLBACK, so a number is handed out only together with the
// document that carries it (no gap, no duplicate). "" when nothing could be
// drawn (missing counter, failed statement).
QString SZLASZAM();
QString BIZSZAM();

// Cash rounding to 5 forints: halves away from zero (1002 -> 1000,
// 1002.5 -> 1005, 1003 -> 1005, -1003 -> -1005).
double KEREKIT5FORINTRA(double amount);

// One line of an invoice as the invoice windows and the batch run assemble
// it before writing; the fields in their traditional order.
struct PreparedLine {
    QString location;      // service location id
    QString itemId;        // product id; "11" for telephone traffic
    QString name;          // item name as printed
    double quantity = 0;
    double unitPrice = 0;  // gross
    double vatRate = 0;    // percent
    QString code;          // classification code (TESZOR/SZJ)
    QString unit;
    QString origin;        // "N" fee, discount or hand-added item; "T" telephone traffic
    QString start;         // "YYYY.MM.DD", empty for telephone and discount lines
    QString end;
    QString comment;       // for telephone lines the period "from-to"
    QString nature;        // tax authority line nature: SERVICE, PRODUCT, OTHER
};

struct InvoiceTotals {
    double quantity = 0;
    double net = 0;
    double vat = 0;
    double gross = 0;
    int itemCount = 0;
};

// Totals by the invoice rule: per VAT rate the gross sum and its net
// (gross / (1 + rate/100)); the VAT total is gross - net. Nothing is rounded.
InvoiceTotals invoiceTotals(const std::vector<PreparedLine> &lines);

// Fills the header row `headerId` with the totals of the stored "S" lines of
// invoice `invoiceNumber` and marks it finished. False (header left
// unfinished) when a statement fails.
bool UPDATEINVOICETOTALS(long long headerId, const QString &invoiceNumber);

// 1 when the invoice must be reported to the tax authority: the buyer has a
// tax number, or is a company or an institution, or it is issued from
// 2021-01-01 on, or the program runs against a test database; else 0.
int HAVETOUPLOADTONAV(const QString &taxNumber, const QString &subscriberType, const QDate &issueDate);

}  // namespace kelvos
