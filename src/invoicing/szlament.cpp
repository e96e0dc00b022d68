// SZLAMENT: the confirmations, the one transaction that writes the invoice,
// and its report after COMMIT.
#include "invoicing/szlament.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "data/transaction.h"
#include "platform/ui.h"
#include "taxauthority/checkinvoices.h"
#include "taxauthority/navapi.h"

namespace kelvos {

namespace {

using Kimenet = SzamlaMentesKimenet;

// Title passed to every error message box and to the date-gap question in this file.
const QString kHiba = QStringLiteral("Hiba");

// Steps 1 to 4: the outage check, the dates, the quantities and the last word.
bool confirmed(const UjSzamlaAdatok &invoice)
{
    // The checks run in this order and the first one that stops returns false at once, so a clerk
    // who has not ticked the outage check never sees the later questions.
    if (!invoice.navChecked) {
        ui::MSGBOX("Ha ellenőrizte a " + outageSiteAddress()
                       + " oldalon, hogy a NAV működiik és a NAV oldalán is, hogy nincs-e karbantartás vagy állás, "
                         "akkor jelölje be a pipát és mehet a számla mentése.",
                   QString(), ui::Icon::Warning);
        return false;
    }
    // daysTo is negative when fulfilment is before the issue date: issue on day 20 and fulfilment
    // on day 4 of the same month gives -16, which asks; day 5 gives -15 and passes silently.
    if (invoice.issue.daysTo(invoice.fulfilment) < -15
        && !ui::QUESTION(QStringLiteral("A teljesítés és a számla kelte dátumok közötti különbség\rmeghaladja a "
                                        "megengedett maximális 15 napot\r\n\r\nBiztos, hogy folytatja a számla "
                                        "kiállítását?"),
                         kHiba))
        return false;
    // Checked after the gap question, so a back-dated invoice is still refused even when the clerk
    // accepted the gap.
    if (invoice.issue != QDate::currentDate()) {
        ui::MSGBOX(QStringLiteral("Visszadátumozva nem készíthet számlát, csak a mai napra!"), kHiba, ui::Icon::Error);
        return false;
    }
    for (size_t i = 0; i < invoice.lines.size(); ++i)
        if (invoice.lines[i].quantity == 0) {
            // i is zero-based, so the message names the line one-based: the first line is "1.".
            ui::MSGBOX("A(z) " + QString::number(i + 1)
                           + ". sor mennyisége 0! Nulla mennyiséggel nem menthető a számla.",
                       kHiba, ui::Icon::Error);
            return false;
        }
    // The final yes or no: only this answer lets SZLAMENT go on to the buyer read and the token.
    return ui::QUESTION(QStringLiteral("Mehet a számla mentése ?"));
}

// The buyer as the subscriber record holds it now (the invoice's snapshot).
std::optional<Row> buyer(const std::string &subId)
{
    // subId is pasted into the text as is; SZLAMENT calls this only after NUMERIKUS accepted it.
    Result r = SQL("SELECT subs.id as Pkod, subs.name as Nev, subs.name2 as Nev1, cities.irsz as Irsz, cities.name as "
                   "Varos, subs.kerulet as kerulet, streets.name as Utca, subs.HSZ as Hsz, streets.kozterulet_neve, "
                   "streets.kozterulet_tipusa, subs.szla_kezbesites AS szla_kezbesites, subs.hazszam as Hazszam, "
                   "subs.epulet as Epulet, subs.lepcsohaz as Lepcsohaz, subs.szint as Szint, subs.ajto as Ajto, "
                   "subs.hrsz as Hrsz, subs.adoszam as Adoszam, subs.fizmod as FizMod, subs.tipus AS subTipus, "
                   "groupMemberTaxNumber, communityVatNumber FROM subs LEFT JOIN cities ON cities.id = subs.city_id "
                   "LEFT JOIN streets ON streets.id = subs.street_id WHERE subs.id=" + subId);
    // A read error and a row count other than exactly one, including zero, both end in nullopt
    // after their own message.
    if (r.NETERR() || r.LASTREC() != 1) {
        ui::MSGBOX(r.NETERR() ? QString::fromStdString("Az ügyfél adatai nem olvashatók: " + r.errorText())
                              : QStringLiteral("Nem találom a kiválasztott ügyfelet az adatbázisban!"),
                   kHiba, ui::Icon::Error);
        return std::nullopt;
    }
    return r.GETROW(1);
}

// Reads a buyer column as text and wraps it for the statement builders.
Value text(const Row &row, std::string_view column)
{
    return Value(row.text(column));
}

std::string headerStatement(const UjSzamlaAdatok &invoice, const Row &b, const QString &number,
                            const SzamlaIrasOpciok &o)
{
    // The totals db and brutto start at 0 and finished at 0; settleUnknownCommit only counts a
    // header with finished=1, so a header left in this state reads as not written.
    const ColumnValues columns = {
        {"sub_id", Value(std::stod(invoice.subId))},
        {"bizszam", Value(number.toDouble())},
        {"megjegyzes", Value(invoice.remark.trimmed())},
        {"telj", Value(invoice.fulfilment)},
        {"kelt", Value(invoice.issue)},
        {"fizhat", Value(invoice.due)},
        {"nev", text(b, "Nev")},
        {"nev1", text(b, "Nev1")},
        {"irsz", text(b, "Irsz")},
        {"varos", text(b, "Varos")},
        {"kozterulet_neve", text(b, "kozterulet_neve")},
        {"kozterulet_tipusa", text(b, "kozterulet_tipusa")},
        {"hazszam", text(b, "Hazszam")},
        {"epulet", text(b, "Epulet")},
        {"lepcsohaz", text(b, "Lepcsohaz")},
        {"szint", text(b, "Szint")},
        {"ajto", text(b, "Ajto")},
        {"hrsz", text(b, "Hrsz")},
        {"adoszam", text(b, "Adoszam")},
        {"fizmod", Value(invoice.payment)},
        {"storno", Value(" ")},
        {"jel", Value("S")},
        {"tipus", Value("SZAMLA")},
        {"nyomtatva", Value(0)},
        {"db", Value(0)},
        {"brutto", Value(0)},
        {"finished", Value(0)},
        {"create_user", Value(G.AUSER.login)},
        {"madetype", Value("normal")},
        {"cities_for_invoices_id", Value(double(o.runId))},
        {"szla_kezbesites", text(b, "szla_kezbesites")},
        {"keszites_mod", Value(o.batch ? "csoportos" : "egyedi")},
        {"ceg_bankszla", Value(G.CEGTOMB.value(3).trimmed())},
        {"sub_tipus", text(b, "subTipus")},
        {"groupMemberTaxNumber", text(b, "groupMemberTaxNumber")},
        {"communityVatNumber", text(b, "communityVatNumber")},
    };
    // A batch header gets its e-mail address, and its upload flag with the totals.
    std::string extra = o.batch ? ",email=" + sqlQuote(b.text("email")) : ",HaveToUploadToNAV=1";
    // The extra text starts with a comma, so it is appended after the generated column list,
    // followed by created set to the server's NOW().
    return SQLBE_TEXT("INS", "invoiceheaders", columns) + extra + ",created=NOW()";
}

// Every line in one statement, numbered in window order.
std::string linesStatement(const UjSzamlaAdatok &invoice, const Row &b, const QString &number)
{
    // The values built below must match these 41 columns in count and order; PrintVersion is
    // written as 3, which szlaNyomVerzioSzerint prints with the SZLANYOM2020 layout.
    static const char *const kColumns =
        "sub_id, provlocation_id, product_id, cikk, biz, datum, db, ft, afa, megj, sztelj, szhido, fizmod, jel, "
        "tipus, storno, itj, me, forras, nev, nev1, irsz, varos, utca, hsz, adoszam, kerulet, kozterulet_neve, "
        "kozterulet_tipusa, hazszam, epulet, lepcsohaz, szint, ajto, hrsz, comment, ceg_bankszla, "
        "NavLineNatureIndicator, NavLineNumber, NavLineNumberReference, PrintVersion";
    std::string statement = std::string("INSERT INTO invoices (") + kColumns + ") VALUES ";
    const auto id = [](const QString &t) { return Value(t.trimmed().toDouble()); };
    // With no lines the text would end at "VALUES "; szamlaIras only runs it when there are lines.
    for (size_t i = 0; i < invoice.lines.size(); ++i) {
        const PreparedLine &l = invoice.lines[i];
        const std::vector<Value> values = {
            Value(std::stod(invoice.subId)), id(l.location), id(l.itemId), Value(l.name), Value(number),
            Value(invoice.issue), Value(l.quantity), Value(l.unitPrice), Value(l.vatRate),
            Value(invoice.remark.trimmed()), Value(invoice.fulfilment), Value(invoice.due), Value(invoice.payment),
            Value("S"), Value("SZAMLA"), Value(" "), Value(l.code), Value(l.unit), Value(l.origin),
            text(b, "Nev"), text(b, "Nev1"), text(b, "Irsz"), text(b, "Varos"), text(b, "Utca"), text(b, "Hsz"),
            text(b, "Adoszam"), text(b, "kerulet"), text(b, "kozterulet_neve"), text(b, "kozterulet_tipusa"),
            text(b, "Hazszam"), text(b, "Epulet"), text(b, "Lepcsohaz"), text(b, "Szint"), text(b, "Ajto"),
            text(b, "Hrsz"), l.comment.trimmed().isEmpty() ? Value() : Value(l.comment.trimmed()),
            Value(G.CEGTOMB.value(3).trimmed()), Value(l.nature), Value(double(i + 1)), Value(0), Value(3)};
        // Only the first tuple has no leading comma: two lines give "VALUES (...),(...)", numbered
        // 1 and 2 through NavLineNumber.
        statement += i ? ",(" : "(";
        for (size_t v = 0; v < values.size(); ++v)
            statement += (v ? "," : "") + sqlValue(values[v]);
        statement += ")";
    }
    return statement;
}

// Keeps only non-empty numeric ids, comma-joined: {"12", "", "x", "7"} gives "12,7"; an empty
// result makes szamlaIras skip the telephone update.
std::string idList(const std::vector<std::string> &ids)
{
    std::string list;
    for (const std::string &id : ids)
        if (!id.empty() && NUMERIKUS(id))
            list += (list.empty() ? "" : ",") + id;
    return list;
}

}  // namespace

// Steps 5 and 8 to 11 in one transaction: the draw first, COMMIT last.
// Nothing in here waits for the user or for an outside service.
SzamlaIras szamlaIras(const UjSzamlaAdatok &invoice, const Row &b, const SzamlaIrasOpciok &o)
{
    // Every early return leaves the transaction uncommitted, which per SzamlaIrasOpciok rolls the
    // work back.
    SzamlaIras w;
    Transaction transaction;
    if (!transaction.started()) {
        w.error = transaction.error();
        return w;
    }
    // Runs before SZLASZAM, so a refusal here uses up no invoice number.
    if (o.beforeDraw && !o.beforeDraw()) {
        w.skipped = true;
        return w;
    }
    w.number = SZLASZAM();
    if (w.number.isEmpty()) {
        w.error = "nem sikerült számlaszámot húzni";
        return w;
    }
    // insertId is kept even if the insert failed; the NETERR check below stops the write before
    // anything uses it.
    Result r = SQL(headerStatement(invoice, b, w.number, o));
    w.headerId = (long long)r.insertId();
    // Each statement runs only if the previous one succeeded and r holds the last result, so the
    // single NETERR check below catches a failure at any step.
    if (!r.NETERR() && !invoice.lines.empty())
        r = SQL(linesStatement(invoice, b, w.number));
    const std::string records = idList(invoice.phoneRecordIds);
    if (!r.NETERR() && !records.empty())
        r = SQL("Update nf_invoices set szlazva=\"I\", invoice_biz=" + sqlQuote(w.number.toStdString())
                + " where szlazva is null and sub_id=" + invoice.subId + " and id IN (" + records + ")");
    if (r.NETERR()) {
        w.error = r.errorText();
        return w;
    }
    // Needs the header id and the lines written above, inside the same transaction.
    if (!UPDATEINVOICETOTALS(w.headerId, w.number)) {
        w.error = "a végösszegek nem írhatók be";
        return w;
    }
    // The hook sees the drawn number and header id; false rolls back everything, number included.
    if (o.beforeCommit && !o.beforeCommit(w)) {
        w.error = "a számla a futásban nem könyvelhető";
        return w;
    }
    // The outcome is Done, Failed or Unknown; the error text is filled only when it is not Done.
    w.commit = transaction.commit();
    if (w.commit != CommitOutcome::Done)
        w.error = transaction.error();
    return w;
}

// A COMMIT whose answer was lost: the header with this id and number tells
// (read on a new connection) whether it took effect.
CommitOutcome settleUnknownCommit(const SzamlaIras &w)
{
    // All three conditions must match, so a header with this id but another number, or not
    // finished, counts as not committed.
    Result r = SQL("SELECT id FROM invoiceheaders WHERE id=" + std::to_string(w.headerId)
                   + " AND bizszam=" + sqlQuote(w.number.toStdString()) + " AND finished=1");
    // A failed read leaves the question open, and SZLAMENT then reports the outcome as
    // undetermined.
    if (r.NETERR())
        return CommitOutcome::Unknown;
    // Exactly one row means the COMMIT took effect; zero rows means it did not.
    return r.LASTREC() == 1 ? CommitOutcome::Done : CommitOutcome::Failed;
}

namespace {

// Keeps the windows from closing while the report runs; cleared on every path.
struct NavOnlineLock {
    // Holds a reference, so the hook must outlive the lock; in report both live until it returns.
    const std::function<void(bool)> &reporting;
    explicit NavOnlineLock(const std::function<void(bool)> &hook) : reporting(hook)
    {
        // The flag is cleared in the destructor, so it also drops when report leaves early or
        // throws.
        G.LGLOBALNAVONLINELOCK = true;
        if (reporting)
            reporting(true);
    }
    ~NavOnlineLock()
    {
        G.LGLOBALNAVONLINELOCK = false;
        if (reporting)
            reporting(false);
    }
};

// Step 12: the report and its status check; true when the authority accepted it.
bool report(const QString &number, const std::function<void(bool)> &reporting, bool statusWindow)
{
    // The lock spans the upload, the status check, the status window and the read-back.
    NavOnlineLock lock(reporting);
    NAVRESTAPIV3(QStringLiteral("ManageInvoiceRequest"), number, QStringLiteral("CREATE"));
    // The upload's outcome and error flag are taken right after it, before the status check runs,
    // so the decision below reflects the upload itself.
    const NavUploadOutcome upload = navLastUploadOutcome();
    const bool uploadError = G.LGLOBALNAVERROR;
    NAVRESTAPIV3(QStringLiteral("CheckFromNavInvoiceStatus"), number, QStringLiteral("WAIT_5_SEC"));
    if (statusWindow)
        CHECKINVOICESFROMNAV(number);
    Result r = SQL("SELECT UploadedToNAV, NavInvoiceStatus FROM invoiceheaders WHERE bizszam="
                   + sqlQuote(number.toStdString()));
    const Row header = r.GETROW(1);
    // Accepted only when the read-back works, UploadedToNAV is 2, the status is anything other
    // than ABORTED, and the upload either came back Accepted or raised no error flag.
    return !r.NETERR() && header.num("UploadedToNAV") == 2 && header.text("NavInvoiceStatus") != "ABORTED"
           && (upload == NavUploadOutcome::Accepted || !uploadError);
}

}  // namespace

SzamlaMentesEredmeny SZLAMENT(const UjSzamlaAdatok &invoice, const std::function<void(bool)> &reporting,
                              bool statusWindow)
{
    SzamlaMentesEredmeny result;
    // Any of these leaves the default outcome Refused with no number and nothing written.
    if (invoice.subId.empty() || !NUMERIKUS(invoice.subId) || !confirmed(invoice))
        return result;
    const std::optional<Row> b = buyer(invoice.subId);
    if (!b)
        return result;
    // The token comes before the draw: without one nothing is drawn or written.
    NAVRESTAPIV3(QStringLiteral("TokenExchange"));
    // Any code other than "OK" stops here, before the transaction, so no number is drawn.
    if (G.CFUNCCODE != "OK") {
        ui::MSGBOX(QStringLiteral("Nem tudtam tokent kérni a NAV szerverétől! Addig nem lehet számlát kiállítani!"),
                   kHiba, ui::Icon::Error);
        return result;
    }
    // Default options: a single invoice, run id 0 and no hooks, so the header gets
    // HaveToUploadToNAV=1.
    const SzamlaIras w = szamlaIras(invoice, *b);
    CommitOutcome outcome = w.commit;
    // A lost COMMIT answer is settled by reading the header back; if even that read fails the
    // message below asks the clerk to check the account.
    if (outcome == CommitOutcome::Unknown)
        outcome = settleUnknownCommit(w);
    if (outcome != CommitOutcome::Done) {
        result.outcome = Kimenet::WriteFailed;
        ui::MSGBOX(outcome == CommitOutcome::Unknown
                       ? "A kapcsolat a számla véglegesítése közben megszakadt, és nem állapítható meg, hogy a(z) "
                             + w.number + " számla elkészült-e. Kérem ellenőrizze a folyószámlán!\n"
                             + QString::fromStdString(w.error)
                       : "A számla mentése nem sikerült, semmi nem került az adatbázisba.\n"
                             + QString::fromStdString(w.error),
                   kHiba, ui::Icon::Error);
        return result;
    }
    // Number and header id are returned only once the invoice is surely committed; a failed report
    // still returns them with ReportFailed.
    result.number = w.number;
    result.headerId = w.headerId;
    result.outcome = report(w.number, reporting, statusWindow) ? Kimenet::Reported : Kimenet::ReportFailed;
    return result;
}

}  // namespace kelvos
