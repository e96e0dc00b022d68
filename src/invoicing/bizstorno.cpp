/*
 * Switches a payment's void mark on or off. stornoPayment asks for confirmation, reads the B row
 * and refuses Frozen remarks. When the subscriber has a recuperations record it asks a second
 * question. writeMark then updates the matching bank deposit and the payment's storno column in
 * one transaction. The stored mark decides the direction: empty means void to F, anything else
 * means restore to a blank. The recovery log entry and worksheet follow only a successful void.
 * BIZSTORNO is the desk wrapper: it pre-checks the selected grid row, then refreshes the grid and
 * selects the same number again.
 */
#include "invoicing/bizstorno.h"

#include "data/eventlog.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "data/transaction.h"
#include "data/worksheet.h"
#include "desk/befiz_accountpage.h"
#include "desk/pult.h"
#include "platform/ui.h"

namespace kelvos {

namespace {

// CREATE_WORKSHEET receives this as the queue of the recovery ticket.
constexpr int kRecoveryQueue = 10;

const QString kFrozen = QStringLiteral("A sztornózott befizetés már másnak lett kiosztva (vagy talán ugyanennek az "
                                       "előfizetőnek) s így nem állítható vissza! A banki befizetés rekord id-je a "
                                       "megjegyzésben a 'Frozen:' után olvasható!");
const QString kRecoveryQuestion = QStringLiteral(
    "Figyelem!\r\nAz előfizetőnek van behajtási rekordja. Ha folytatja, akkor kérem nézzen utána, hogy a tétel "
    "lerontása kihatással, volt-e vagy kihatással kellett volna lennie rá.\r\nPl. a [TÖRZSEK menü/Adósság kezelés] "
    "pontban.\r\n\r\nFolytatja a műveletet?");

struct Payment {
    std::string rowId, subId, number, storno;
    QString megj;
};

// Numeric columns are read as doubles. The cast drops the fraction, so 42.0 gives "42" instead of
// std::to_string's "42.000000".
std::string idOf(const Row &row, std::string_view column)
{
    return std::to_string(static_cast<long long>(row.num(column)));
}

bool underRecovery(const std::string &subId)
{
    // Any recuperations row at all counts; the ordering does not change the result.
    return SQL("SELECT id FROM recuperations WHERE sub_id=" + subId + " ORDER BY id DESC").LASTREC() > 0;
}

std::string firstLocation(const std::string &subId)
{
    Result r = SQL("SELECT id FROM provlocations WHERE sub_id=" + subId + " ORDER BY id LIMIT 1");
    // A subscriber with no location gives "0", which becomes location 0 on the worksheet.
    return r.LASTREC() > 0 ? idOf(r.GETROW(1), "id") : "0";
}

// The bank deposit that produced the payment follows it: voiding keeps the
// deposit's status in `comment`, restoring gives that status back. A deposit
// voided before its status was kept goes back to "identified", the status of
// a deposit matched to a payment.
bool updateDeposit(const Payment &p, bool voiding)
{
    // Only deposits tied to this payment row and in one of these four statuses are considered. FOR
    // UPDATE locks them within writeMark's transaction.
    Result r = SQL("SELECT id,status,comment,bank FROM bank_deposits WHERE (status='identified' OR status='manual' "
                   "OR status='new' OR status='storno' ) AND invoice_id=" + p.rowId + " FOR UPDATE");
    if (r.NETERR())
        return false;
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row d = r.GETROW(i);
        const bool voided = d.text("status") == "storno";
        // Deposits already in the target state are skipped, so repeating a void or a restore
        // leaves every deposit as it is.
        if (voiding == voided)
            continue;
        std::string kept = d.text("comment");
        if (kept.empty())
            kept = "identified";
        // Voiding moves the current status into comment: a manual deposit becomes status storno
        // with comment manual. Restoring reverses this and clears comment.
        const std::string set = voiding ? "status='storno', comment=" + sqlQuote(d.text("status"))
                                        : "status=" + sqlQuote(kept) + ", comment=NULL";
        // The function returns right after the first deposit that needs changing. When no row
        // needs changing, the loop ends and it returns true.
        return !SQL("UPDATE bank_deposits SET " + set + " WHERE id=" + idOf(d, "id")).NETERR();
    }
    return true;
}

std::string storedMark(const std::string &number)
{
    Result r = SQL("SELECT storno FROM invoices WHERE jel='B' AND biz=" + sqlQuote(number));
    // "?" stands for a missing or unreadable row and matches neither expected mark.
    return r.NETERR() || r.LASTREC() == 0 ? std::string("?") : r.GETROW(1).text("storno");
}

// Deposit and payment together, or neither.
bool writeMark(const Payment &p, bool voiding, const std::string &mark)
{
    // Both updates run inside this one transaction, the deposit first and then the payment.
    Transaction t;
    if (!t.started())
        return false;
    if (!updateDeposit(p, voiding)
        || SQL("UPDATE invoices SET storno = " + sqlQuote(mark) + " WHERE jel='B' and biz=" + sqlQuote(p.number))
               .NETERR())
        return false;
    switch (t.commit()) {
    case CommitOutcome::Done:
        return true;
    case CommitOutcome::Failed:
        return false;
    case CommitOutcome::Unknown:
        // The connection broke during COMMIT: the stored mark tells whether it took effect.
        return storedMark(p.number) == (voiding ? "F" : "");
    }
    return false;
}

void recoveryTicket(const Payment &p, const QString &user)
{
    const QString number = QString::fromStdString(p.number);
    ESEMENYNAPLO("BizStorno(fg)",
                 (user + " befizetést (Biz:" + number + ") rontott le. Az ügyfélnek van/volt behajtási ügye. Kérem "
                  "ellenőrizze a behajtás állapotát! Pl. a [TÖRZSEK menü/Adósság kezelés] pontban.")
                     .toStdString(),
                 p.subId, "warning");
    const QString story = user + " befizetést (Biz: " + number + ") rontott le.<br>Az ügyfélnek van/volt behajtási "
                          "ügye.<br><font size='+1'><span style='color: red;'> Kérem ellenőrizze a behajtás "
                          "állapotát!</span></font><br><i>Pl. a [TÖRZSEK menü/Adósság kezelés] pontban.</i><br><i>(A "
                          "szolgáltatási hely csak technikai okok miatt van feltüntetve. A befizetés az ügyfélhez "
                          "tartozik.)</i>";
    // stoll needs integer text; idOf and firstLocation both produce it from numeric columns.
    CREATE_WORKSHEET(std::stoll(p.subId), std::stoll(firstLocation(p.subId)), kRecoveryQueue, {"0", "0", "0", "0"},
                     story.toStdString());
}

}  // namespace

QString paymentStornoRefusal(const QString &datum, const QString &megj, int year)
{
    // A payment whose date starts with another year belongs to the archive. This check comes
    // before the Frozen check.
    if (datum.left(4).toInt() != year)
        return QStringLiteral("Az ARCHIVBAN nem javíthat!");
    if (megj.startsWith(QLatin1String("Frozen")))
        return kFrozen;
    return {};
}

PaymentStorno stornoPayment(const QString &number)
{
    // Answering no writes nothing.
    if (!ui::QUESTION(QStringLiteral("Biztosan javít?"), QStringLiteral("Kérdés:")))
        return PaymentStorno::Refused;
    Payment p;
    p.number = number.trimmed().toStdString();
    Result r = SQL("SELECT id,storno,megj,sub_id FROM invoices WHERE jel='B' AND biz=" + sqlQuote(p.number));
    if (r.NETERR() || r.LASTREC() == 0) {
        ui::MSGBOX("Nem találom a befizetést! Bizonylatszám: " + number, QStringLiteral("Hiba"), ui::Icon::Error);
        return PaymentStorno::Refused;
    }
    const Row row = r.GETROW(1);
    p.rowId = idOf(row, "id");
    p.subId = idOf(row, "sub_id");
    p.storno = row.text("storno");
    p.megj = QString::fromStdString(row.text("megj"));
    // The stored mark decides the direction: an empty storno voids the payment, any other value
    // restores it.
    const bool voiding = p.storno.empty();
    // Restoring writes a single space rather than empty text.
    const std::string mark = voiding ? "F" : " ";
    // The Frozen check is repeated on the stored row, because stornoPayment can be reached without
    // going through paymentStornoRefusal.
    if (p.megj.startsWith(QLatin1String("Frozen"))) {
        ui::MSGBOX(kFrozen, QStringLiteral("!"));
        return PaymentStorno::Refused;
    }

    const QString user = QString::fromStdString(G.AUSER.login);
    // The recovery question is asked only when voiding; restoring never looks at recuperations.
    const bool recovery = voiding && underRecovery(p.subId);
    if (recovery && !ui::QUESTION(kRecoveryQuestion, QStringLiteral("Figyelem!"))) {
        // A declined recovery question is logged as hidden for this subscriber, and nothing is
        // written.
        ESEMENYNAPLO("BizStorno(fg)",
                     (user + " befizetést (Biz:" + number.trimmed() + ") próbált meg lerontani. Az ügyfélnek van/volt "
                      "aktuális behajtás rekordja. FOLYAMAT LEÁLLÍTVA!")
                         .toStdString(),
                     p.subId, "hidden");
        return PaymentStorno::Refused;
    }

    if (!writeMark(p, voiding, mark)) {
        ui::MSGBOX("A befizetés módosítása nem sikerült, semmi sem változott. Bizonylatszám: " + number.trimmed(),
                   QStringLiteral("Hiba"), ui::Icon::Error);
        return PaymentStorno::Failed;
    }
    // Told only once the payment is voided, so a failed write leaves no ticket behind.
    if (recovery)
        recoveryTicket(p, user);
    return voiding ? PaymentStorno::Voided : PaymentStorno::Restored;
}

void BIZSTORNO()
{
    const QString grid = QStringLiteral("Grid_Befiz");
    const QString number = accountSelectedCell(grid, BefizBiz);
    // An empty selection stops here. Otherwise the year to compare against is taken from
    // pultNow().
    const QString refusal = number.isEmpty() ? QStringLiteral("Válassz bizonylatot!")
                                             : paymentStornoRefusal(accountSelectedCell(grid, BefizDatum),
                                                                    accountSelectedCell(grid, BefizMegj),
                                                                    pultNow().date().year());
    if (!refusal.isEmpty())
        ui::MSGBOX(refusal, QStringLiteral("!"));
    else
        stornoPayment(number);
    // The refresh runs whatever the outcome, including refusals. Selecting the same number again
    // keeps the user on that payment.
    FOLYOSZLA();
    accountSelectRow(grid, BefizBiz, number);
}

}  // namespace kelvos
