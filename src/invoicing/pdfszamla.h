#pragma once
// PDF invoices: making the PDF of an invoice for e-mail delivery, its place
// in the spool, its digest in the header, and its registration with the
// operator's mail queue (first sending from the batch run, re-sending from
// the desk's "PDF újraküld" and kelvos-admin pdf-resend).

#include "invoicing/pdfqueue.h"
#include "platform/print.h"

#include <QDate>
#include <QString>

namespace kelvos {

// "Spool/PdfInvoices/<yyyy>/<mm>" of the issue date under the drive root.
QString pdfSzamlaMappa(const QDate &kelt);
// "SZAMLA_" + number + ".pdf" in the folder of the issue date.
QString pdfSzamlaFajl(const QString &number, const QDate &kelt);

// The document information of a PDF invoice: the user as author, the
// operator's name as creator and among the keywords, title and subject.
print::DocumentInfo pdfSzamlaInfo(const QString &number);

// SHA-256 of a file's bytes as upper-case hexadecimal; "" when it cannot be read.
QString pdfSzamlaHash(const QString &path);

// Registers the file of the record with the mail queue; true when the queue
// answered with an entry id (stored in the header's PdfInvoiceId). Writes
// "PdfSzamla.log", "PdfSzamla_ERROR.log" and both documents into the XML log
// folder "PdfInvoice_ToEmailServer". A failure is shown to the user unless
// `quiet` (the batch run, which logs it and goes on).
bool SENDPDFINVOICE(const PdfRegistration &record, bool quiet = false);

// The batch run's PDF step for one invoice of a subscriber with e-mail
// delivery: makes the PDF (or keeps one already there), records its digest
// and electronic appearance in the header, counts it on run `runId` (0: no
// run) and registers it with template "1". Problems go to the event log;
// they never stop the caller. Run again for the same invoice (a resumed
// run), a file whose digest the header holds is kept and only registered
// when it has no queue id yet.
struct PdfSzamlaLepes {
    bool email = false;       // the subscriber gets e-mail: the step ran
    bool fileMade = false;    // a new file was written
    bool fileThere = false;   // the file exists afterwards
    bool registered = false;  // the queue gave an entry id
    QString path, hash;
};
PdfSzamlaLepes pdfSzamlaKeszites(const QString &number, long long runId);

// Re-sending a PDF invoice. The result of one attempt.
enum class PdfUjrakuldes { Elkuldve, Megszakitva, Sikertelen };
// Re-registers the PDF of invoice `number` of subscriber `subId` with template
// "2", after the question "Szeretné újraküldeni a PDF számlát?". A header
// without digest gets it computed and stored first.
PdfUjrakuldes CREATEPDFINVOICE(const QString &number, const QString &subId);
// The desk's "PDF újraküld": the invoice selected on the desk.
void CREATEPDFINVOICE();

// kelvos-admin pdf-resend NUMBER: 0 sent, 1 failed, 2 bad number or no such invoice.
int pdfResendCommand(const QString &number);

}  // namespace kelvos
