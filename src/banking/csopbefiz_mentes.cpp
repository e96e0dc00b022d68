/*
 * Books the processing grid's deposits as payments under a server-wide named lock, in two passes
 * over the same rows. The first pass stores the clerk's parked, other and hand-identified choices.
 * The second pass goes row by row: it stores status changes, books payable deposits as invoice
 * rows with a payment number, marks duplicates as already paid, and records refused direct debits
 * with a subscriber event. Every write goes through inTransaction, which reads the deposit's
 * status and invoice id again under FOR UPDATE and compares them with the DepositSor's stored
 * values. Each successful write updates storedStatus, so a later write to the same row in the same
 * save still passes that check, and every outcome is counted in MentesEredmeny.
 */
#include "banking/csopbefiz_mentes.h"

#include "banking/bankfile.h"
#include "banking/refusalcodes.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "data/sqllog.h"
#include "data/transaction.h"
#include "desk/folyoszla.h"
#include "invoicing/invoicemodel.h"
#include "platform/ui.h"

#include <cmath>

namespace kelvos {

namespace {

const char *const kLock = "kelvos-deposit-save";
// The GET_LOCK timeout: a save that cannot get the lock within these seconds reports busy.
constexpr int kLockWaitSeconds = 3;
// The widths the deposit comment and the invoice note are cut to before being written.
constexpr int kCommentWidth = 255;
constexpr int kMegjWidth = 100;

bool statusIn(const std::string &status, std::initializer_list<const char *> statuses)
{
    for (const char *s : statuses)
        if (status == s)
            return true;
    return false;
}

std::string idOf(const DepositSor &sor)
{
    return std::to_string(gridNumber(sor.row.id));
}

std::string creatorOf(const DepositGridRow &row)
{
    // Automatically identified rows are saved with creator "auto"; every other status is saved
    // with the logged-in user.
    return row.status == "identified" ? std::string("auto") : G.AUSER.login;
}

std::string cut(const std::string &text, int width)
{
    // Cuts by QString characters rather than bytes, so an accented letter is never split in the
    // UTF-8 result.
    return QString::fromStdString(text).left(width).toStdString();
}

bool run(const std::string &statement)
{
    return !SQL(statement).NETERR();
}

void logError(const std::string &text)
{
    SQLLOG(text, "CsopBefiz_ERROR.log");
}

// The stored state read again under a row lock: true when the deposit is
// still as the grid loaded (or this save stored) it.
bool unchanged(const DepositSor &sor)
{
    Result r = SQL("SELECT status, IFNULL(invoice_id,0) AS invoice_id FROM bank_deposits WHERE id=" + idOf(sor)
                   + " FOR UPDATE");
    // A read error or a missing row is treated as a change, so inTransaction reports Changed and
    // writes nothing.
    if (r.NETERR() || r.LASTREC() != 1)
        return false;
    const Row row = r.GETROW(1);
    // The comparison uses the values this save last stored, which firstPass and saveRow update
    // after each Done.
    return row.text("status") == sor.storedStatus && row.FIELDGET("invoice_id").integer() == sor.storedInvoiceId;
}

// Runs `write` in its own transaction after the read-again check; false
// (nothing written) when the deposit changed or a statement failed.
enum class Outcome { Done, Changed, Failed };

template <typename Write>
Outcome inTransaction(const DepositSor &sor, Write write)
{
    Transaction t;
    if (!t.started())
        return Outcome::Failed;
    if (!unchanged(sor))
        return Outcome::Changed;
    // A false from write returns before commit and is reported as Failed, which the callers count
    // as skipped.
    if (!write())
        return Outcome::Failed;
    return t.commit() == CommitOutcome::Done ? Outcome::Done : Outcome::Failed;
}

// An amount that cannot be parsed is written as 0; the creator follows creatorOf.
std::string updateStatement(const DepositGridRow &row, const std::string &extra)
{
    const QDate date = gridDate(row.date);
    return "UPDATE bank_deposits SET status=" + sqlQuote(row.status) + ", creator=" + sqlQuote(creatorOf(row))
           + ", deposit_date=" + sqlDate(date) + ", amount=" + NUMTEXT(gridAmount(row.amount).value_or(0)) + extra
           + " WHERE id=" + std::to_string(gridNumber(row.id));
}

// First pass: the parked, other and hand-identified rows keep the clerk's choice.
void firstPass(std::vector<DepositSor> &rows, const MentesHaladas &progress)
{
    const int n = int(rows.size());
    for (int i = 0; i < n; ++i) {
        if (progress)
            progress(QStringLiteral("Előfeldolgozás... (%1 / %2)").arg(i + 1).arg(n));
        DepositSor &sor = rows[size_t(i)];
        const DepositGridRow &row = sor.row;
        // Only these three statuses are stored here; manual also stores the chosen subscriber, and
        // every one clears creator.
        if (!statusIn(row.status, {"etc", "pause", "manual"}))
            continue;
        const std::string sub = row.status == "manual" ? ", sub_id=" + std::to_string(gridNumber(row.subscriber)) : "";
        const Outcome done = inTransaction(sor, [&] {
            return run("UPDATE bank_deposits SET status=" + sqlQuote(row.status) + ", creator=''" + sub
                       + " WHERE id=" + idOf(sor));
        });
        // Needed for the second pass: a row loaded as identified that the clerk set to manual is
        // stored as manual here, and saveRow's check then finds manual both in the database and in
        // storedStatus.
        if (done == Outcome::Done)
            sor.storedStatus = row.status;
    }
}

bool payable(const DepositGridRow &row)
{
    // Bank ids "14" and "15" are payable whatever their status; the others need one of the listed
    // statuses.
    const bool kind = row.bankId == "14" || row.bankId == "15"
                      || statusIn(row.status, {"ugiro", "identified", "manual", "already_payed_but_payin",
                                               "ugiro_payed_but_payin"});
    const std::optional<double> amount = gridAmount(row.amount);
    // A missing or zero amount or an invalid date makes the row not payable, and saveRow then
    // handles it by status alone.
    return kind && gridDate(row.date).isValid() && amount && *amount != 0;
}

// A live payment of the same subscriber, day and amount in `table`.
bool paidIn(const char *table, const DepositGridRow &row, double amount)
{
    // Only rows with jel 'B' and storno other than 'F' count; LIMIT 1 because only existence
    // matters.
    Result r = SQL(std::string("SELECT id, biz, sub_id, datum, ft, megj FROM ") + table
                   + " WHERE sub_id=" + std::to_string(gridNumber(row.subscriber)) + " AND datum="
                   + sqlQuote(gridDate(row.date).toString("yyyy-MM-dd").toStdString()) + " AND ft=" + NUMTEXT(amount)
                   + " AND jel='B' AND storno<>'F' LIMIT 1");
    return !r.NETERR() && r.LASTREC() > 0;
}

// The payment document of one deposit; the deposit row records it.
bool writePayment(DepositSor &sor)
{
    DepositGridRow &row = sor.row;
    const int bankId = int(gridNumber(row.bankId));
    const BankSource *source = bankSourceById(bankId);
    if (!source)
        return false;
    // A deposit that already had an invoice gets that invoice's note set to "Frozen: " and the
    // deposit id before the new invoice is written; already_payed_but_payin rows keep the old
    // note.
    if (sor.storedInvoiceId > 0 && row.status != "already_payed_but_payin"
        && !run("UPDATE invoices SET megj=" + sqlQuote(cut("Frozen: " + idOf(sor), kMegjWidth))
                + " WHERE id=" + std::to_string(sor.storedInvoiceId)))
        return false;
    double amount = gridAmount(row.amount).value_or(0);
    // A payment row is booked as negative whatever its sign in the grid: 5000 and -5000 both give
    // -5000.
    if (row.status == "payment")
        amount = -std::fabs(amount);
    const std::string biz = BIZSZAM().toStdString();
    // An empty payment number stops the write before any invoice row is inserted.
    if (biz.empty())
        return false;
    Result payment = SQL("INSERT INTO invoices SET sub_id=" + std::to_string(gridNumber(row.subscriber))
                         + ", datum=" + sqlDate(gridDate(row.date)) + ", db=1, ft=" + NUMTEXT(amount)
                         + ", megj=" + sqlQuote(source->name) + ", jel='B', tipus="
                         + sqlQuote(QString::fromUtf8(source->paymentType).left(6).toStdString())
                         + ", storno=' ', biz=" + sqlQuote(biz));
    if (payment.NETERR() || payment.insertId() == 0)
        return false;
    // For bank id 11 these two statuses are renamed before the deposit row is updated, so the
    // stored status carries the ugiro_ prefix.
    if (bankId == 11 && row.status == "already_payed_but_payin")
        row.status = "ugiro_payed_but_payin";
    else if (bankId == 11 && row.status == "already_payed_but_no")
        row.status = "ugiro_payed_but_no";
    // The grid amount is replaced by the signed value that was booked, so the grid matches the
    // stored amount.
    row.amount = NUMTEXT(amount);
    return run(updateStatement(row, ", invoice_id=" + std::to_string(payment.insertId())
                                        + ", invoice_insert_date=CURDATE(), sub_id="
                                        + std::to_string(gridNumber(row.subscriber)) + ", biz=" + sqlQuote(biz)));
}

// A refused direct debit: the refusal on the deposit and an event for the subscriber.
bool writeRefusal(DepositGridRow &row, const QDate &processingDay)
{
    // The status is "ugerror-" and a code; substr(8) skips those 8 characters, so "ugerror-NO"
    // gives "NO".
    const std::string code = row.status.substr(8);
    if (code == "NO")
        row.date = processingDay.toString("yyyy.MM.dd").toStdString();
    const long long sub = gridNumber(row.subscriber);
    if (!run(updateStatement(row, ", invoice_id=NULL, biz=NULL, comment="
                                      + sqlQuote(cut(row.text + "[" + code + "]", kCommentWidth))
                                      + ", sub_id=" + std::to_string(sub))))
        return false;
    // Without a subscriber the refusal is stored on the deposit but no event is written.
    if (sub <= 0)
        return true;
    const QDate day = gridDate(row.date);
    // The event takes the deposit's day with the server's time of day, or the server's current
    // time when the date is invalid.
    const std::string when = day.isValid() ? "TIMESTAMP(" + sqlDate(day) + ", CURTIME())" : "NOW()";
    return run("INSERT INTO system_events (`date`, modul, msg, `user`, sub_id, `type`) VALUES (" + when
               + ", 'CsopBefizNew', " + sqlQuote("UGIRO HIBA: " + refusalText(code)) + ", "
               + sqlQuote(G.AUSER.login) + ", " + sqlQuote(std::to_string(sub)) + ", 'default')");
}

// Second pass for one row.
void saveRow(DepositSor &sor, const QDate &processingDay, MentesEredmeny &result)
{
    DepositGridRow &row = sor.row;
    // These statuses get a plain update first; payment can still be booked below when its bank
    // makes it payable.
    if (statusIn(row.status, {"payment", "pending", "etc", "pause", "already_payed_but_no"})) {
        if (inTransaction(sor, [&] { return run(updateStatement(row, "")); }) != Outcome::Done) {
            ++result.skipped;
            return;
        }
        sor.storedStatus = row.status;
    }
    if (statusIn(row.status, {"already_payed_but_no", "ugiro_payed_but_no"})) {
        ++result.alreadyPaid;  // never booked, whatever the source
        return;
    }
    if (payable(row)) {
        // Apart from bank id "14", a row the grid already marks already_payed is only counted, not
        // booked again.
        if (row.bankId != "14" && row.status == "already_payed") {
            ++result.alreadyPaid;
            return;
        }
        // A payable row without a subscriber is logged and counted; nothing is written for it.
        if (gridNumber(row.subscriber) <= 0) {
            logError("Hiányzó sub_id. Deposit id: #" + row.id);
            ++result.withoutSubscriber;
            return;
        }
        // The duplicate search runs only for rows outside bank ids "14" and "15" with one of these
        // three statuses.
        const bool checked = row.bankId != "14" && row.bankId != "15"
                             && statusIn(row.status, {"ugiro", "identified", "manual"});
        // The search uses the absolute amount, so a grid value of -5000 looks for 5000.
        const double amount = std::fabs(gridAmount(row.amount).value_or(0));
        bool foundPaid = false;
        const Outcome done = inTransaction(sor, [&] {
            // When a matching live payment exists in either table, the deposit is only marked
            // already_payed and no invoice is written.
            if (checked && (paidIn("invoices", row, amount) || paidIn("invoices_archive", row, amount))) {
                foundPaid = true;
                return run("UPDATE bank_deposits SET status='already_payed' WHERE id=" + idOf(sor));
            }
            return writePayment(sor);
        });
        // Changed and Failed are logged alike and counted as skipped; the grid row keeps its
        // status.
        if (done != Outcome::Done) {
            logError("A befizetés nem került rögzítésre. Deposit id: #" + row.id);
            ++result.skipped;
        } else if (foundPaid) {
            row.status = "already_payed";
            sor.storedStatus = row.status;
            ++result.alreadyPaid;
        } else {
            sor.storedStatus = row.status;
            ++result.booked;
        }
        return;
    }
    // These statuses reach this point only because payable() refused the row's date or amount.
    if (statusIn(row.status, {"ugiro", "identified", "manual", "already_payed_but_payin", "ugiro_payed_but_payin"})) {
        ++result.skipped;  // no valid date or amount
        return;
    }
    // Matches any status starting with "ugerror-", whatever code follows.
    if (row.status.rfind("ugerror-", 0) == 0) {
        if (inTransaction(sor, [&] { return writeRefusal(row, processingDay); }) != Outcome::Done) {
            ++result.skipped;
            return;
        }
        sor.storedStatus = row.status;
        ++result.refused;
    }
}

}  // namespace

MentesEredmeny mentesBankiBefizetesek(std::vector<DepositSor> &rows, const QDate &processingDay,
                                      const MentesHaladas &progress)
{
    MentesEredmeny result;
    Result lock = SQL("SELECT GET_LOCK(" + serverLockName(kLock) + ", " + std::to_string(kLockWaitSeconds)
                      + ") AS got");
    // GET_LOCK gives 1 only when the lock was taken; anything else, or an error, ends the save
    // before any write.
    if (lock.NETERR() || lock.GETROW(1).FIELDGET("got").integer() != 1) {
        result.busy = true;
        return result;
    }
    // The session variable @csoportos holds this text only while the save runs and is emptied
    // before the lock is released.
    SQL("SET @csoportos=' - Csoportos befizetés.'");
    // The whole first pass ends before the second begins, so every parked and manual choice is
    // stored before any booking.
    firstPass(rows, progress);
    const int n = int(rows.size());
    for (int i = 0; i < n; ++i) {
        if (progress)
            progress(QStringLiteral("Befizetések mentése... (%1 / %2)").arg(i + 1).arg(n));
        saveRow(rows[size_t(i)], processingDay, result);
    }
    SQL("SET @csoportos=''");
    SQL("SELECT RELEASE_LOCK(" + serverLockName(kLock) + ")");
    return result;
}

QString mentesUzenet(const MentesEredmeny &r)
{
    return QStringLiteral("Mentés és befizetés KÉSZ!\n\nBefizetve: %1\nMár befizetett: %2\nElőfizető nélkül: %3\n"
                          "Visszautasított csoportos beszedés: %4\nKihagyva: %5")
        .arg(r.booked)
        .arg(r.alreadyPaid)
        .arg(r.withoutSubscriber)
        .arg(r.refused)
        .arg(r.skipped);
}

QString mentesFoglaltUzenet()
{
    return QStringLiteral("Egy másik munkaállomás éppen menti a befizetéseket. Kérem próbálja újra később! "
                          "Semmi nem került mentésre.");
}

bool SAVENEWBANKDEPOSITS(std::vector<DepositSor> &rows, const QDate &processingDay, bool ask,
                         const MentesHaladas &progress, MentesEredmeny *out)
{
    if (ask && !ui::QUESTION(QStringLiteral("Indulhat a befizetések feldolgozása?"), QStringLiteral("FIGYELEM!")))
        return false;
    const MentesEredmeny result = mentesBankiBefizetesek(rows, processingDay, progress);
    // The result is copied out even when the lock was busy, so the caller can see busy.
    if (out)
        *out = result;
    if (result.busy) {
        ui::MSGBOX(mentesFoglaltUzenet(), QStringLiteral("Hiba"), ui::Icon::Warning);
        return false;
    }
    // The open account page is refreshed only after a save that actually ran.
    refreshOpenAccount();
    ui::MSGBOX(mentesUzenet(result), QStringLiteral("!"));
    return true;
}

}  // namespace kelvos
