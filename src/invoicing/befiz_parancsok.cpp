/*
 * Runs the payment commands from the command line. befizParancs checks the argument count, runs
 * the global set-up and hands off to pay, receipt, balance or statement. Each handler checks its
 * own arguments with the subscriber, amount and date helpers, then calls the same saving, receipt,
 * balance and statement functions the desk uses. Results go to standard output, either as a
 * tab-separated header line followed by a value line, or as a PDF whose path and page count
 * writeDocument prints. Every return value is one of kDone, kRefused and kBadArguments.
 */
#include "invoicing/befiz_parancsok.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "invoicing/befizment.h"
#include "invoicing/befiznyom.h"
#include "invoicing/egyenleg.h"
#include "invoicing/ekozlo.h"
#include "platform/print_pdf.h"
#include "platform/print_printers.h"
#include "shell/rendszer.h"

#include <QDateTime>
#include <QLocale>

#include <cstdio>
#include <optional>

namespace kelvos {

namespace {

// befizParancs returns each handler's value unchanged as the process exit code.
constexpr int kDone = 0, kRefused = 1, kBadArguments = 2;

// Returning the code lets each handler reject input in one statement, as `return
// badArgument(...)`, after the message has gone to standard error.
int badArgument(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return kBadArguments;
}

// The subscriber id when it names a subscriber.
std::optional<std::string> subscriber(const QString &text)
{
    // The id goes into the SQL unquoted, so it must pass NUMERIKUS before the lookup. Empty text,
    // non-numeric text and an id with no subs row all give nullopt.
    const std::string id = text.trimmed().toStdString();
    if (id.empty() || !NUMERIKUS(id) || SQL("SELECT id FROM subs WHERE id=" + id).LASTREC() == 0)
        return std::nullopt;
    return id;
}

std::optional<double> amount(QString text)
{
    bool ok = false;
    // Either decimal separator is accepted: "1500,5" becomes "1500.5", and the C locale reads it
    // as 1500.5 whatever the system locale is. Text it cannot read gives nullopt.
    const double value = QLocale::c().toDouble(text.trimmed().replace(',', '.'), &ok);
    return ok ? std::optional(value) : std::nullopt;
}

QDate date(const QString &text)
{
    // Only the dotted year.month.day form parses. Any other form, such as one with dashes, gives
    // an invalid QDate, which the callers reject.
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy.MM.dd"));
}

QString number(double value)
{
    return QString::fromStdString(NUMTEXT(value));
}

// Writes the document to `out`, or through the PDF pseudo-printer; prints the path and the pages.
int writeDocument(const print::Document &doc, const QString &out)
{
    // With no output path, the PDF pseudo-printer chooses the file and reports its path. With a
    // path, writePdf writes to it. In both cases an empty path afterwards means failure, and the
    // collected error text is shown.
    QString path = out, error;
    if (out.isEmpty()) {
        const print::PrintResult printed = print::printDocument(doc, print::kPdfPrinter);
        path = printed.pdfPath;
        error = printed.error;
    } else if (!print::writePdf(doc, out, &error)) {
        path.clear();
    }
    if (path.isEmpty()) {
        std::fprintf(stderr, "A PDF nem készült el: %s\n", qPrintable(error));
        return kRefused;
    }
    std::printf("%s\t%d oldal\n", qPrintable(path), doc.pageCount());
    return kDone;
}

int pay(const QStringList &args, const BefizParancsOpciok &o)
{
    // args is {"pay", subscriber, amount}; befizParancs has already checked that there are exactly
    // three entries.
    const std::optional<std::string> sub = subscriber(args.value(1));
    if (!sub)
        return badArgument("Nincs ilyen előfizető: " + args.value(1));
    const std::optional<double> ft = amount(args.value(2));
    if (!ft)
        return badArgument("Az összeg nem szám: " + args.value(2));
    Befizetes payment;
    payment.payer = QString::fromStdString(*sub);
    payment.osszeg = *ft;
    // With no date option the payment is dated today. A given date must parse, or the payment is
    // refused before anything is saved.
    payment.datum = o.date.isEmpty() ? QDate::currentDate() : date(o.date);
    if (!payment.datum.isValid())
        return badArgument("A dátum nem éééé.hh.nn alakú: " + o.date);
    // Without a type option the payment is a cash-desk one (PTAR), which is the only case where
    // befizetesMentese computes a rounding difference. An explicitly empty type skips the check
    // here and is left to befizetesMentese.
    payment.tipus = o.typeSet ? o.type : QStringLiteral("PTAR");
    if (!payment.tipus.isEmpty() && !G.BEFIZTIPUSOK.contains(payment.tipus) && !G.CSOPFIZ.contains(payment.tipus))
        return badArgument("Ismeretlen befizetés típus: " + payment.tipus + " (pénztári: "
                           + G.BEFIZTIPUSOK.join(", ") + "; banki: " + G.CSOPFIZ.join(", ") + ")");
    payment.megj = o.remarkSet ? o.remark : QStringLiteral("PÉNZTÁRI BEFIZETÉS");
    // befizetesMentese shows its own refusals in the message box, so only the exit code is set
    // here.
    const BefizMentes saved = befizetesMentese(payment, QDate::currentDate());
    if (!saved.saved)
        return kRefused;
    // The balance is computed after the save, from the ledger as it stands at that point.
    std::printf("biz\tft\tkerekites\tegyenleg\n%s\t%s\t%s\t%s\n", qPrintable(saved.biz), qPrintable(number(*ft)),
                qPrintable(number(saved.kerekites)), qPrintable(number(egyenlegForint(EGYENLEG(*sub).egyenleg))));
    if (o.receipt.isEmpty())
        return kDone;
    // The receipt is built from the stored row, found by its new number, so it shows what was
    // actually written.
    const std::optional<print::Document> receipt = befizNyomDocument(saved.biz, QDateTime::currentDateTime());
    return receipt ? writeDocument(*receipt, o.receipt) : kRefused;
}

int receipt(const QStringList &args, const BefizParancsOpciok &o)
{
    const std::optional<print::Document> doc = befizNyomDocument(args.value(1), QDateTime::currentDateTime());
    if (!doc)
        return badArgument("Nincs ilyen befizetés: " + args.value(1));
    return writeDocument(*doc, o.out);
}

int balance(const QStringList &args, const BefizParancsOpciok &o)
{
    const std::optional<std::string> sub = subscriber(args.value(1));
    if (!sub)
        return badArgument("Nincs ilyen előfizető: " + args.value(1));
    // An empty --upto option leaves upto as a null QDate. A given value must parse, or the command
    // stops with code 2.
    const QDate upto = o.upto.isEmpty() ? QDate() : date(o.upto);
    if (!o.upto.isEmpty() && !upto.isValid())
        return badArgument("A dátum nem éééé.hh.nn alakú: " + o.upto);
    const Egyenleg e = EGYENLEG(*sub, false, upto);
    // The server-side F_Egyenleg result is printed next to the locally computed figures so the two
    // can be compared.
    const double server = SQL("Select F_Egyenleg(" + *sub + ") as egyenleg").GETROW(1).num("egyenleg");
    std::printf("nyito\tszamla\tbefiz\tegyenleg\tF_Egyenleg\n%s\t%s\t%s\t%s\t%s\n", qPrintable(number(e.nyito)),
                qPrintable(number(e.szamla)), qPrintable(number(e.befiz)), qPrintable(number(e.egyenleg)),
                qPrintable(number(server)));
    return kDone;
}

int statement(const QStringList &args, const BefizParancsOpciok &o)
{
    const std::optional<std::string> sub = subscriber(args.value(1));
    if (!sub)
        return badArgument("Nincs ilyen előfizető: " + args.value(1));
    return writeDocument(ekozloDocument(*sub, o.archive), o.out);
}

}  // namespace

bool isBefizParancs(const QString &command)
{
    return command == "pay" || command == "receipt" || command == "balance" || command == "statement";
}

int befizParancs(const QStringList &args, const BefizParancsOpciok &options)
{
    const QString command = args.value(0);
    // pay takes a subscriber and an amount, and the other commands take one argument each.
    // Counting the command itself, the list must therefore be exactly 3 or 2 long.
    const int needed = command == "pay" ? 3 : 2;
    if (args.size() != needed)
        return badArgument("Hiányzó vagy fölös argumentum: " + args.join(' '));
    // Set-up runs only once the argument count is right, so a malformed call returns 2 before
    // these calls touch anything.
    SQLTOMBTOLT("1");
    SETGLOBALARRAYS();
    if (command == "pay")
        return pay(args, options);
    if (command == "receipt")
        return receipt(args, options);
    if (command == "balance")
        return balance(args, options);
    // Any command not matched above is treated as statement, so only commands accepted by
    // isBefizParancs should be passed in.
    return statement(args, options);
}

}  // namespace kelvos
