// DO_CREATEINVOICES: the batch run over the settlements to be invoiced.
// One run at a time (a named server lock held on the main connection); each
// invoice is one transaction with its number drawn inside and its run row
// counted inside too; a stopped run is finished by starting it again.
#include "invoicing/csopszla.h"

#include "data/bproci.h"
#include "data/eventlog.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/elofizeto.h"
#include "invoicing/gyujtok.h"
#include "invoicing/pdfszamla.h"
#include "invoicing/szlament.h"
#include "platform/ui.h"
#include "taxauthority/navapi.h"

#include <set>

namespace kelvos {

namespace {

// The delivery mode names. closeRunRow sets one per-mode counter for each entry, and modeCounter
// accepts only these names.
const char *const kModes[] = {"Dijbeszedo", "Kihordo", "Posta", "Email", "Egyeb", "Reszletes", "Plusz1", "Plusz2",
                              "SargaCsekk"};

// Returns the prefix followed by the lowercased mode name; for example, "Posta" with "count_inv_"
// gives "count_inv_posta". A name not in kModes gives an empty string, which callers treat as "no
// per-mode counter".
std::string modeCounter(const std::string &mode, const char *prefix)
{
    for (const char *m : kModes)
        if (mode == m)
            return prefix + QString::fromUtf8(m).toLower().toStdString();
    return {};
}

// A column as text whatever its type (ids and invoice numbers are numbers).
std::string field(const Row &row, std::string_view name)
{
    return AUTOCONVERT(row.FIELDGET(name));
}

// True only when this very connection holds the batch lock; a network error, a lock held by
// another connection, or no holder at all gives false. The server drops a connection's named locks
// when that connection ends, so a reconnected session fails this check.
bool holdsLock()
{
    Result r = SQL("SELECT IS_USED_LOCK(" + serverLockName(kCsopSzlaLock) + ") = CONNECTION_ID() AS own");
    return !r.NETERR() && r.LASTREC() == 1 && r.GETROW(1).num("own") == 1;
}

// A timeout of 0 makes GET_LOCK fail at once when another connection holds the lock, instead of
// waiting.
bool takeLock()
{
    Result r = SQL("SELECT GET_LOCK(" + serverLockName(kCsopSzlaLock) + ", 0) AS got");
    return !r.NETERR() && r.LASTREC() == 1 && r.GETROW(1).num("got") == 1;
}

void releaseLock()
{
    // The result is ignored. The scope guard in DO_CREATEINVOICES calls this on every return after
    // the lock is taken.
    SQL("DO RELEASE_LOCK(" + serverLockName(kCsopSzlaLock) + ")");
}

// One unclosed run of a settlement. subs is used only in the wait text.
struct RunRow {
    long long id = 0;
    QString name;
    int subs = 0;
};

std::vector<RunRow> runRows(const CsopSzlaIdoszak &period)
{
    std::vector<RunRow> rows;
    // Only runs with status 0 are returned, ordered by settlement name, postcode and id.
    // closeRunRow sets status 1, so a restarted batch resumes at the first settlement not yet
    // closed.
    Result r = SQL("SELECT r.id, cities.name, r.count_subs FROM cities_for_invoices r INNER JOIN cities ON "
                   "cities.id=r.city_id WHERE r.status=0 AND " + runPeriodCondition(period, "r")
                   + " ORDER BY cities.name, cities.irsz, r.id");
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        rows.push_back({(long long)row.num("id"), QString::fromStdString(row.text("name")), int(row.num("count_subs"))});
    }
    return rows;
}

// Subscribers with a batch invoice of the period in any run.
std::string invoicedCondition(const CsopSzlaIdoszak &period)
{
    // Returns SQL text, not a result. Callers append more AND conditions to it, such as one
    // subscriber or one settlement's subscribers.
    return "SELECT h.sub_id FROM invoiceheaders h INNER JOIN cities_for_invoices r ON r.id=h.cities_for_invoices_id "
           "WHERE h.tipus='SZAMLA' AND h.keszites_mod='csoportos' AND " + runPeriodCondition(period, "r");
}

std::set<std::string> invoicedSubs(const CsopSzlaIdoszak &period, long long cityId)
{
    // Read once per settlement, so subscribers who already have an invoice are passed over without
    // a write attempt. writeBatchInvoice checks the same condition again inside the transaction.
    std::set<std::string> ids;
    Result r = SQL(invoicedCondition(period) + " AND h.sub_id IN (SELECT id FROM subs WHERE city_id="
                   + std::to_string(cityId) + ")");
    for (long i = 1; i <= r.LASTREC(); ++i)
        ids.insert(field(r.GETROW(i), "sub_id"));
    return ids;
}

Result subscribers(long long runId, const QString &cycle)
{
    // The aliases (Pkod, Adoszam, FizMod, szla_kezbesites, email and the rest) are the column
    // names that the rest of this file reads from each subscriber row.
    return SQL("SELECT subs.id as Pkod, subs.name as Nev, subs.name2 as Nev1, cities.irsz as Irsz, cities.name as "
               "Varos, subs.kerulet as kerulet, streets.name as Utca, subs.HSZ as Hsz, streets.kozterulet_neve, "
               "streets.kozterulet_tipusa, subs.tipus as subTipus, subs.szla_kezbesites AS szla_kezbesites, "
               "subs.email AS email, subs.hazszam as Hazszam, subs.epulet as Epulet, subs.lepcsohaz as Lepcsohaz, "
               "subs.szint as Szint, subs.ajto as Ajto, subs.hrsz as Hrsz, subs.adoszam as Adoszam, subs.fizmod as "
               "FizMod, subs.groupMemberTaxNumber, subs.communityVatNumber FROM subs INNER join cities on "
               "subs.city_id = cities.id INNER join streets ON subs.street_id = streets.id WHERE subs.AKTIV='A' AND "
               "cities.id=(SELECT city_id FROM cities_for_invoices WHERE id=" + std::to_string(runId)
               + ") AND subs.billing_cycle=" + sqlQuote(cycle.toStdString()) + " ORDER BY subs.city_id, subs.id");
}

void warn(const std::string &module, const QString &text, const std::string &subId, const char *level)
{
    // Writes one event-log entry, tied to the subscriber, at the given level.
    ESEMENYNAPLO(module, text.toStdString(), subId, level);
}

// Steps e to g: the tax-number checks; false skips the subscriber (logged).
bool taxNumberAccepted(const Row &sub)
{
    const std::string id = field(sub, "Pkod");
    const QString taxNumber = QString::fromStdString(sub.text("Adoszam"));
    const QString type = QString::fromStdString(sub.text("subTipus"));
    // An empty tax number is accepted unless the subscriber type is CÉG or INTÉZMÉNY.
    if (taxNumber.isEmpty()) {
        if (type == QStringLiteral("CÉG") || type == QStringLiteral("INTÉZMÉNY")) {
            warn("CsopSzlaKesz", "Error #0 - CÉG vagy INTÉZMÉNY esetén kötelező érvényes adószámmal rendelkeznie! "
                                 "Számla nem készült!", id, "error");
            return false;
        }
        return true;
    }
    if (!ISVALIDTAXNUMBERFORMAT(taxNumber)) {
        warn("CsopSzlaKesz", "Error #1 - elofizeto(-ben)::isValidTaxNumberFormat(" + taxNumber + ") -> FALSE", id,
             "error");
        return false;
    }
    // The taxpayer is queried with only the first 8 characters of the tax number. The reply fields
    // are read in this order: field count (error #4), function code (#2), then name (#3). Each
    // failed check logs its error and refuses the invoice.
    const QStringList t = NAVRESTAPIV3(QStringLiteral("QueryTaxpayerRequest"), taxNumber.left(8));
    const QString detail = t.value(TaxpayerFuncCode) + "; " + t.value(TaxpayerErrorCode) + "; "
                           + t.value(TaxpayerMessage);
    const QString who = "Csoportos számla készítésnél a(z) #" + QString::fromStdString(id) + " ügyfélnek nem készült számla, mert az adószáma a NAV rendszerétől való lekérdezéskor ";
    if (t.size() < TaxpayerFieldCount) {
        warn("CsopSzlaKesz", "Error #4 - Csoportos számla készítésnél (QueryTaxpayerRequest -> CACHE) a(z) #"
                                 + QString::fromStdString(id)
                                 + " ügyfélnek nem készült számla, mert az adószáma a NAV rendszerétől való "
                                   "lekérdezéskor (CACHE ág) hibás volt. A hiba előfordulhat a NAV rendszerében is! Hiba: "
                                 + detail, id, "error");
        return false;
    }
    if (t.value(TaxpayerFuncCode) != QStringLiteral("OK")) {
        warn("CsopSzlaKesz", "Error #2 - " + who + "nem adott vissza OK választ. A hiba előfordulhat a NAV rendszerében is! Hiba: " + detail, id, "error");
        return false;
    }
    if (t.value(TaxpayerName).trimmed().isEmpty()) {
        warn("CsopSzlaKesz", "Error #3 - " + who + "a név mező üres. A hiba előfordulhat a NAV rendszerében is! Hiba: " + detail, id, "error");
        return false;
    }
    return true;
}

// Steps c and d: the lines with the months applied to subscriptions and
// discounts (telephone traffic is billed once); empty when no invoice is due.
std::optional<UjSzamlaAdatok> invoiceOf(const Row &sub, const CsopSzlaBeallitas &s)
{
    UjSzamlaAdatok inv;
    inv.subId = field(sub, "Pkod");
    inv.lines = collectInvoiceLines(inv.subId, &inv.phoneRecordIds);
    double net = 0;
    for (PreparedLine &l : inv.lines) {
        // Lines with origin "T" keep their quantity; every other line is multiplied by the month
        // count. For example, a fee of quantity 1 with months 3 becomes quantity 3.
        if (l.origin != QStringLiteral("T"))
            l.quantity *= s.months;
        // The unit price is treated as gross, and net is backed out of it: for example, 1270 at
        // 27% VAT adds 1270 / 1.27 = 1000.
        net += l.unitPrice * l.quantity / (1 + l.vatRate / 100);
    }
    if (inv.lines.empty()) {
        warn("Do_CreateInvoices", "Számla nem készült, nincs érvényes szolgáltatási díjtétele a(z) ["
                                      + QString::fromStdString(inv.subId)
                                      + "] elofizetonek! Ellenőrizni kell a díjtételeket és a számát egyedileg "
                                        "elkészíteni!", inv.subId, "warning");
        return std::nullopt;
    }
    // Only a negative net is refused; a net of exactly 0 still gets an invoice.
    if (net < 0) {
        warn("Do_CreateInvoices", "Számla nem készült! Eredeti (CREATE) számla nettó öszege ("
                                      + QString::fromStdString(NUMTEXT(net)) + ") nem lehet negatív! Ügyfélszám: ["
                                      + QString::fromStdString(inv.subId)
                                      + "] elofizetonek! Ellenőrizni kell a díjtételeket és a számát egyedileg "
                                        "elkészíteni! Negatív NETTÓ végösszegű eredeti számla (CREATE) nem küldhető fel "
                                        "a NAV szerverére!", inv.subId, "warning");
        return std::nullopt;
    }
    inv.payment = QString::fromStdString(sub.text("FizMod"));
    inv.fulfilment = s.fulfilment;
    inv.issue = s.issue;
    inv.due = s.due;
    inv.remark = s.periodText;
    // Set for every invoice, because DO_CREATEINVOICES does not reach any subscriber unless
    // s.navChecked is set.
    inv.navChecked = true;
    return inv;
}

// Step h to k in one transaction: skipped again inside it when the subscriber
// got a batch invoice of the period meanwhile; the run row counted before COMMIT.
SzamlaIras writeBatchInvoice(const UjSzamlaAdatok &inv, const Row &sub, long long runId,
                             const CsopSzlaIdoszak &period)
{
    SzamlaIrasOpciok o;
    o.runId = runId;
    o.batch = true;
    // Runs before the invoice number is drawn. It returns false when the subscriber already has a
    // batch invoice of the period, for example one written by another start since invoicedSubs was
    // read.
    o.beforeDraw = [&] {
        Result r = SQL(invoicedCondition(period) + " AND h.sub_id=" + inv.subId + " LIMIT 1");
        return !r.NETERR() && r.LASTREC() == 0;
    };
    // Flags the header for upload, then adds one to the run's total and to the mode's counter
    // before the commit. An unknown delivery mode raises only the total. A network error in either
    // update returns false.
    o.beforeCommit = [&](const SzamlaIras &w) {
        const std::string counter = modeCounter(sub.text("szla_kezbesites"), "count_inv_");
        Result r = SQL("UPDATE invoiceheaders SET HaveToUploadToNAV=1 WHERE id=" + std::to_string(w.headerId));
        if (!r.NETERR())
            r = SQL("UPDATE cities_for_invoices SET count_invoices=count_invoices+1"
                    + (counter.empty() ? std::string() : "," + counter + "=" + counter + "+1")
                    + " WHERE id=" + std::to_string(runId));
        return !r.NETERR();
    };
    SzamlaIras w = szamlaIras(inv, sub, o);
    // A commit whose result could not be seen is settled by settleUnknownCommit before the caller
    // looks at w.commit.
    if (w.commit == CommitOutcome::Unknown)
        w.commit = settleUnknownCommit(w);
    return w;
}

struct SettlementRun {
    CsopSzlaTelepulesEredmeny result;
    // Set when the whole batch must stop after this settlement; a later start resumes it.
    bool stopped = false;
};

// The run's own unfinished business: e-mail PDFs without digest or queue id
// and invoices not reported yet (a stopped run's, or this run's failures).
void finishPending(long long runId, CsopSzlaTelepulesEredmeny &res)
{
    // Finished e-mail invoices with an address that still lack either the electronic hash or a PDF
    // queue id get the PDF step again. Each one that still fails adds one failure.
    Result pdf = SQL("SELECT bizszam FROM invoiceheaders WHERE cities_for_invoices_id=" + std::to_string(runId)
                     + " AND tipus='SZAMLA' AND finished=1 AND szla_kezbesites='Email' AND email<>'' AND "
                       "(NavElectronicInvoiceHash='' OR PdfInvoiceId=0) ORDER BY bizszam");
    for (long i = 1; i <= pdf.LASTREC(); ++i) {
        const PdfSzamlaLepes step = pdfSzamlaKeszites(QString::fromStdString(field(pdf.GETROW(i), "bizszam")), runId);
        if (!step.fileThere || !step.registered)
            ++res.failed;
    }
}

// Reports the invoices in requests of up to 100; those not accepted count as failures.
int report(const QStringList &numbers)
{
    int failed = 0;
    // Sends the numbers in slices of kNavMaxInvoicesPerRequest; for example, 250 numbers with a
    // limit of 100 go out as 100, 100 and 50.
    for (qsizetype from = 0; from < numbers.size(); from += kNavMaxInvoicesPerRequest) {
        const NavBatchUpload u = navUploadInvoices(numbers.mid(from, kNavMaxInvoicesPerRequest));
        failed += int(u.notSent.size());  // the refused ones are counted after the final check
    }
    return failed;
}

// The run's invoices not reported yet: the last request of the settlement,
// and whatever a stopped run left unreported.
void reportPending(long long runId, CsopSzlaTelepulesEredmeny &res)
{
    // Picks the run's finished invoices that are flagged for upload but not yet uploaded. These
    // are the settlement's last partial request plus anything an earlier stopped start left
    // behind.
    Result r = SQL("SELECT bizszam FROM invoiceheaders WHERE cities_for_invoices_id=" + std::to_string(runId)
                   + " AND tipus='SZAMLA' AND finished=1 AND HaveToUploadToNAV=1 AND UploadedToNAV=0 ORDER BY bizszam");
    QStringList numbers;
    for (long i = 1; i <= r.LASTREC(); ++i)
        numbers << QString::fromStdString(field(r.GETROW(i), "bizszam"));
    res.failed += report(numbers);
}

// Step 5: the run row's counters from its SZAMLA headers, so they are exact
// however often the run was stopped and started again.
void closeRunRow(long long runId)
{
    // All counters are recomputed from the run's SZAMLA headers in one UPDATE, and status 1 closes
    // the run so runRows no longer returns it. The e-mail mode's printed counter counts the e-mail
    // invoices that have an electronic hash.
    const std::string of = " FROM invoiceheaders h WHERE h.tipus='SZAMLA' AND h.cities_for_invoices_id="
                           + std::to_string(runId);
    std::string set = "status=1, count_invoices=(SELECT COUNT(*)" + of + ")";
    for (const char *m : kModes)
        set += "," + modeCounter(m, "count_inv_") + "=(SELECT COUNT(*)" + of + " AND h.szla_kezbesites="
               + sqlQuote(m) + ")";
    set += ", invoiceheader_count=(SELECT COUNT(*)" + of + " AND h.finished=1)";
    set += ", count_invoice_errors=(SELECT COUNT(*)" + of + " AND h.finished=0)";
    set += ", count_prn_email=(SELECT COUNT(*)" + of
           + " AND h.szla_kezbesites='Email' AND h.NavElectronicInvoiceHash<>'')";
    SQL("UPDATE cities_for_invoices SET " + set + " WHERE id=" + std::to_string(runId));
}

SettlementRun invoiceSettlement(const RunRow &run, const CsopSzlaBeallitas &s, const CsopSzlaVisszajelzes &fb)
{
    SettlementRun out;
    out.result.runId = run.id;
    out.result.name = run.name;
    if (fb.wait)
        fb.wait("Település: " + run.name + " (" + QString::number(run.subs) + ")");
    Result subs = subscribers(run.id, s.period.cycle);
    Result city = SQL("SELECT city_id FROM cities_for_invoices WHERE id=" + std::to_string(run.id));
    // If either query fails, the batch stops before any invoice of this settlement is made.
    if (subs.NETERR() || city.NETERR()) {
        out.stopped = true;
        return out;
    }
    const std::set<std::string> invoiced = invoicedSubs(s.period, (long long)city.GETROW(1).num("city_id"));
    const int total = int(subs.LASTREC());
    QStringList toReport;
    for (long i = 1; i <= total; ++i) {
        // Progress reports how many subscribers were done before this one; after the loop it
        // reports total/total.
        if (fb.progress)
            fb.progress(int(i - 1), total);
        // Checked before each subscriber, so a lost lock stops the batch before another invoice is
        // written.
        if (!holdsLock()) {
            out.stopped = true;
            return out;
        }
        const Row sub = subs.GETROW(i);
        const std::string id = field(sub, "Pkod");
        // Subscribers who already have an invoice are not counted as skipped.
        if (invoiced.count(id))
            continue;
        std::optional<UjSzamlaAdatok> inv = invoiceOf(sub, s);
        // The lines are checked before the tax number, so a subscriber with no invoice due never
        // causes a taxpayer query.
        if (!inv || !taxNumberAccepted(sub)) {
            ++out.result.skipped;
            continue;
        }
        const SzamlaIras w = writeBatchInvoice(*inv, sub, run.id, s.period);
        // Skipped inside the transaction: this is counted neither as an invoice nor as skipped.
        if (w.skipped)
            continue;
        if (w.commit != CommitOutcome::Done) {
            // The connection is gone or the server refused: stop, a new start finishes it.
            warn("Do_CreateInvoices", "A(z) [" + QString::fromStdString(id)
                                          + "] előfizető számlája nem készült el: " + QString::fromStdString(w.error),
                 id, "error");
            out.stopped = true;
            return out;
        }
        ++out.result.invoices;
        // An e-mail subscriber without an address still gets the invoice, with a warning and no
        // PDF step. With an address, the PDF is made at once, and a failed step adds a failure
        // without stopping the batch.
        const bool email = sub.text("szla_kezbesites") == "Email";
        if (email && sub.text("email").empty())
            warn("Do_CreateInvoices", "Email kézbesítésű előfizetőnek nincs e-mail címe, a(z) " + w.number
                                          + " számla sem PDF-ben, sem nyomtatva nem megy ki! Ügyfélszám: ["
                                          + QString::fromStdString(id) + "]", id, "warning");
        else if (email) {
            const PdfSzamlaLepes step = pdfSzamlaKeszites(w.number, run.id);
            if (!step.fileThere || !step.registered)
                ++out.result.failed;
        }
        // The invoice joins the next request after its PDF step.
        toReport << w.number;
        // A full request is reported at once; the remainder goes through reportPending after the
        // loop.
        if (toReport.size() == kNavMaxInvoicesPerRequest) {
            out.result.failed += report(toReport);
            toReport.clear();
        }
    }
    if (fb.progress)
        fb.progress(total, total);
    // The finishing steps and the closing of the run row happen only while this connection still
    // holds the lock.
    if (!holdsLock()) {
        out.stopped = true;
        return out;
    }
    // The run row is closed last, so status 1 is set only after the PDF retries and pending
    // reports have been attempted.
    finishPending(run.id, out.result);
    reportPending(run.id, out.result);
    closeRunRow(run.id);
    return out;
}

// Invoices of the run the authority did not take: ABORTED, or not accepted after every attempt.
int rejectedInvoices(long long runId)
{
    // Counts the run's invoices that are ABORTED or have UploadedToNAV=3. It is read only after
    // the status check in DO_CREATEINVOICES.
    Result r = SQL("SELECT COUNT(*) AS n FROM invoiceheaders WHERE cities_for_invoices_id=" + std::to_string(runId)
                   + " AND tipus='SZAMLA' AND (NavInvoiceStatus='ABORTED' OR UploadedToNAV=3)");
    return int(r.GETROW(1).num("n"));
}

CsopSzlaEredmeny stop(CsopSzlaEredmeny r, CsopSzlaKimenet outcome, const QString &message)
{
    r.outcome = outcome;
    r.message = message;
    // An empty message stops without a message box; this is the case for a declined confirmation.
    if (!message.isEmpty())
        ui::MSGBOX(message, QStringLiteral("Hiba"), ui::Icon::Error);
    return r;
}

}  // namespace

CsopSzlaEredmeny DO_CREATEINVOICES(const CsopSzlaBeallitas &s, const CsopSzlaVisszajelzes &fb)
{
    CsopSzlaEredmeny result;
    // Checked before the lock is taken, so a bad month count never holds the lock.
    if (s.months < 1)
        return stop(result, CsopSzlaKimenet::Stopped, QStringLiteral("A hónapok száma legalább 1 legyen!"));
    if (!takeLock())
        return stop(result, CsopSzlaKimenet::Locked,
                    QStringLiteral("Egy másik munkaállomáson éppen csoportos számlázás fut! Csak annak befejezése "
                                   "után indítható."));
    // From here on, every return releases the lock, including the early stops below.
    struct Release {
        ~Release() { releaseLock(); }
    } release;
    NAVRESTAPIV3(QStringLiteral("TokenExchange"));
    // The token exchange's result is read from the global function code, not from the call's
    // return value.
    if (G.CFUNCCODE != "OK")
        return stop(result, CsopSzlaKimenet::Stopped,
                    QStringLiteral("Nem tudtam tokent kérni a NAV szerverétől! Addig nem lehet számlát kiállítani!"));
    if (!s.navChecked)
        return stop(result, CsopSzlaKimenet::Stopped,
                    QStringLiteral("Ha ellenőrizte a NAV szerverek állapotát, akkor jelölje be a pipát és mehet a "
                                   "számlázás. Addig nem!"));
    // Asks only when a confirm callback is set; with no callback it starts without asking.
    if (fb.confirm && !fb.confirm(QStringLiteral("Indulhat a számlák készítése?")))
        return stop(result, CsopSzlaKimenet::Stopped, QString());
    bool failures = false;
    // Settlements are processed in runRows order. The first one that stops ends the batch,
    // returning the results gathered so far with the Stopped outcome, and skips the status check
    // below.
    for (const RunRow &run : runRows(s.period)) {
        const SettlementRun one = invoiceSettlement(run, s, fb);
        result.settlements.push_back(one.result);
        result.invoices += one.result.invoices;
        failures = failures || one.result.failed > 0;
        if (one.stopped)
            return stop(result, CsopSzlaKimenet::Stopped,
                        QStringLiteral("A csoportos számlázás megszakadt (az adatbázis kapcsolat megszűnt). "
                                       "Indítsa újra a befejezéséhez!"));
    }
    // One status check covers every reported invoice after all settlements are done; then each
    // settlement's rejected invoices are added to its failures.
    NAVRESTAPIV3(QStringLiteral("CheckFromNavAllInvoiceStatus"));
    for (CsopSzlaTelepulesEredmeny &one : result.settlements) {
        const int rejected = rejectedInvoices(one.runId);
        one.failed += rejected;
        failures = failures || rejected > 0;
    }
    // A failure in any settlement gives DoneWithFailures. The message is returned, not shown, so
    // the caller decides how to present it.
    result.outcome = failures ? CsopSzlaKimenet::DoneWithFailures : CsopSzlaKimenet::Done;
    result.message = "Kész, " + QString::number(result.invoices)
                     + " db számla készült!\r\nMost betöltődik a NAV-nak feltöltött számlák állapot lekérdezés "
                       "utáni ablak!\r\nKérem nézze át!";
    return result;
}

}  // namespace kelvos
