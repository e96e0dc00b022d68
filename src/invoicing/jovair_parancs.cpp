/*
 * Runs the credit and void-payment admin commands through the same functions the desk uses,
 * mapping their outcomes to exit codes. credit checks that the number exists, runs creditAndReport
 * without the status window, then prints the stored crediting header. It judges success from that
 * header's upload fields and the global report error flag. void-payment reads the stored payment
 * row and applies paymentStornoRefusal to it. It then installs a console backend whose canned
 * answers stand in for the desk's questions before calling stornoPayment.
 */
#include "invoicing/jovair_parancs.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "invoicing/bizstorno.h"
#include "invoicing/jovair.h"
#include "platform/ui.h"

#include <QDate>

#include <cstdio>
#include <memory>

namespace kelvos {

namespace {

constexpr int kDone = 0, kRefused = 1, kBadArguments = 2, kReportFailed = 3, kWriteFailed = 4;

// "Biztosan javít?" is yes and the debt recovery question ("Figyelem!") is
// what the command line says; anything else no.
ui::ConsoleAnswer voidAnswers(bool recoveryConfirmed)
{
    // Any question titled "Figyelem!" gets the flag's answer; every other question is answered yes
    // only for the exact text "Biztosan javít?".
    return [recoveryConfirmed](const QString &text, const QString &title) {
        if (title == QLatin1String("Figyelem!"))
            return recoveryConfirmed;
        return text == QStringLiteral("Biztosan javít?");
    };
}

int badArgument(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return kBadArguments;
}

// The desk checks the grid's row; here the stored row is checked the same way.
int voidPayment(const QString &number, bool recoveryConfirmed)
{
    // Payments are jel 'B' rows keyed by their document number; only the first matching row is
    // checked.
    Result r = SQL("SELECT datum, megj FROM invoices WHERE jel='B' AND biz=" + sqlQuote(number.toStdString()));
    if (r.NETERR())
        return badArgument(QString::fromStdString("A befizetés nem olvasható: " + r.errorText()));
    if (r.LASTREC() == 0)
        return badArgument("Nincs ilyen befizetés: " + number);
    const Row row = r.GETROW(1);
    // The date is passed as yyyy.MM.dd text and the year from the system clock, the forms the
    // refusal check takes.
    const QString refusal = paymentStornoRefusal(row.FIELDGET("datum").date().toString(QStringLiteral("yyyy.MM.dd")),
                                                 QString::fromStdString(row.text("megj")),
                                                 QDate::currentDate().year());
    if (!refusal.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(refusal));
        return kRefused;
    }
    // Installed just before stornoPayment so its questions reach voidAnswers instead of a window.
    ui::setBackend(ui::makeConsoleBackend(voidAnswers(recoveryConfirmed), true));
    switch (stornoPayment(number)) {
    case PaymentStorno::Voided:
        std::printf("Befizetés %s: storno=\"F\" (rontott)\n", qPrintable(number));
        return kDone;
    case PaymentStorno::Restored:
        std::printf("Befizetés %s: storno=\" \" (élő)\n", qPrintable(number));
        return kDone;
    case PaymentStorno::Refused:
        return kRefused;
    case PaymentStorno::Failed:
        return kWriteFailed;
    }
    return kWriteFailed;
}

// The crediting invoice's header, column by column; true when its report was accepted.
bool printCreditHeader(const QString &number)
{
    Result r = SQL("SELECT * FROM invoiceheaders WHERE bizszam=" + sqlQuote(number.toStdString()));
    // Row 1 is read without a check; this is called only after a Written outcome.
    const Row header = r.GETROW(1);
    std::printf("Jóváíró számla %s\n", qPrintable(number));
    for (int i = 1; i <= r.FCOUNT(); ++i)
        std::printf("  %-30s %s\n", r.FIELDNAME(i).c_str(), ANY2STR(header.FIELDGET(i)).c_str());
    // The status check ran last: its error flag covers what it could not settle.
    return header.num("UploadedToNAV") == 2 && header.text("NavInvoiceStatus") != "ABORTED" && !G.LGLOBALNAVERROR;
}

int credit(const QString &number)
{
    // Checked first so that an unknown number exits with 2, not with the 1 that readAndWrite's
    // refusal would give.
    Result known = SQL("SELECT id FROM invoiceheaders WHERE bizszam=" + sqlQuote(number.toStdString()));
    if (known.NETERR() || known.LASTREC() == 0)
        return badArgument("Nincs ilyen számla: " + number);
    // Passing false skips the status window; the report and the status check still run.
    const Credit c = creditAndReport(number, false);
    switch (c.status) {
    case CreditStatus::Refused:
        return kRefused;
    case CreditStatus::Failed:
        return kWriteFailed;
    case CreditStatus::Written:
        break;
    }
    return printCreditHeader(c.number) ? kDone : kReportFailed;
}

}  // namespace

bool isJovairParancs(const QString &command)
{
    return command == QLatin1String("credit") || command == QLatin1String("void-payment");
}

int jovairParancs(const QStringList &args, const JovairParancsOpciok &options)
{
    // Exactly the command and one number; a number of only spaces counts as missing.
    if (args.size() != 2 || args[1].trimmed().isEmpty())
        return badArgument(QStringLiteral("Használat: kelvos-admin credit SZÁMLASZÁM | void-payment BIZONYLATSZÁM "
                                          "[--recovery-confirmed]"));
    const QString number = args[1].trimmed();
    // Anything other than void-payment is run as credit; callers filter with isJovairParancs
    // first.
    if (args[0] == QLatin1String("void-payment"))
        return voidPayment(number, options.recoveryConfirmed);
    return credit(number);
}

}  // namespace kelvos
