/*
 * Checks a payment and writes it as a ledger row with jel 'B'. A new payment is an INSERT under a
 * freshly drawn number; a correction is an UPDATE of the existing B row with the given number.
 * Refusals appear in the message box and leave saved false. The cash-desk rounding difference
 * comes from BEFIZKEREKITES and is stored in the same row.
 */
#include "invoicing/befizment.h"

#include "data/bproci.h"
#include "data/sqlfunc.h"
#include "invoicing/invoicemodel.h"
#include "platform/ui.h"

namespace kelvos {

namespace {

const QString kCashDesk = QStringLiteral("PTAR");

std::string quoted(const QString &text)
{
    return sqlQuote(text.toStdString());
}

}  // namespace

double BEFIZKEREKITES(double amount)
{
    // Example: 1002 rounds to 1000, giving a difference of -2. Adding 0.0 turns a negative-zero
    // result into +0, so an exact amount prints as 0.
    return ROUND(KEREKIT5FORINTRA(amount) - amount, 0) + 0.0;
}

BefizMentes befizetesMentese(const Befizetes &payment, const QDate &today)
{
    BefizMentes result;
    if (payment.osszeg == 0) {
        ui::MSGBOX(QStringLiteral("Nem adott meg összeget..."), QStringLiteral("Hiba"), ui::Icon::Error);
        return result;
    }
    // A date outside today's year only triggers a warning, and the save goes on.
    if (payment.datum.year() != today.year()) {
        ui::MSGBOX(QStringLiteral("Nem ezévi dátumot adta meg, ha nem ezt szeretné, javítsa a bizonylatot!"),
                   QStringLiteral("Talán hiba"), ui::Icon::Warning);
    } else if (payment.tipus.trimmed().isEmpty()) {
        ui::MSGBOX(QStringLiteral("Kérem válasszon befizetés típust!"), QStringLiteral("Figyelmeztetés"),
                   ui::Icon::Warning);
        return result;
    }

    const bool isNew = payment.biz.isEmpty();
    // BIZSZAM returns empty text when no number could be drawn; that case is checked next.
    result.biz = isNew ? BIZSZAM() : payment.biz;
    if (result.biz.isEmpty()) {
        ui::MSGBOX(QStringLiteral("Nem sikerült befizetési bizonylatszámot kérni, a befizetés nem került rögzítésre!"),
                   QStringLiteral("Hiba"), ui::Icon::Error);
        return result;
    }
    // The ledger keeps only six characters. The PTAR test therefore uses the shortened value,
    // which is also the value written.
    const QString tipus = payment.tipus.left(6);
    result.kerekites = tipus == kCashDesk ? BEFIZKEREKITES(payment.osszeg) : 0;
    // The same SET-style text serves both verbs. For a new row the number is written as a column;
    // for a correction it selects the existing B row. Example: 1002 at PTAR writes ft '1002' and
    // kerekites '-2'.
    const std::string statement =
        std::string(isNew ? "INSERT INTO" : "UPDATE") + " invoices set sub_id= " + quoted(payment.payer.trimmed())
        + ", datum= " + sqlDate(payment.datum) + ", db= '1', ft= " + sqlQuote(NUMTEXT(payment.osszeg))
        + ", megj= " + quoted(payment.megj.trimmed()) + ", jel= 'B', tipus= " + quoted(tipus)
        + ", storno= ' ', kerekites= " + sqlQuote(NUMTEXT(result.kerekites))
        + (isNew ? ", biz= " + quoted(result.biz) : " WHERE jel='B' and biz=" + quoted(result.biz));
    Result r = SQL(statement);
    if (r.NETERR()) {
        ui::MSGBOX(QStringLiteral("A befizetés mentése nem sikerült: ") + QString::fromStdString(r.errorText()),
                   QStringLiteral("Hiba"), ui::Icon::Error);
        return result;
    }
    result.saved = true;
    return result;
}

}  // namespace kelvos
