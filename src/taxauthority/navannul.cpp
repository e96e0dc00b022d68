// The technical annulment of one or more reported invoices (manageAnnulment).
//
// When no answer of the API comes back after the request was sent, the
// authority is asked (its transaction list, then each annulment's original
// request) before anything is sent again, and what it holds is recorded.
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/folyoszla.h"
#include "platform/ui.h"
#include "taxauthority/navcrypto.h"
#include "taxauthority/navframe.h"
#include "taxauthority/navlog.h"
#include "taxauthority/navoperations.h"

#include <QRegularExpression>

#include <map>

namespace kelvos {

namespace {

// Builds one InvoiceAnnulment document per invoice and logs each under its own file. The timestamp
// is taken when the document is built.
QString annulmentDocument(const QString &invoiceNumber, const QString &code, const QString &reason)
{
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    x += QStringLiteral("<InvoiceAnnulment xmlns:common=\"%1\" xmlns=\"%2\">").arg(NAV_NS_COMMON, NAV_NS_ANNUL);
    x += navElement("annulmentReference", invoiceNumber) + navElement("annulmentTimestamp", NAVTIMESTAMPV3())
         + navElement("annulmentCode", code) + navElement("annulmentReason", reason);
    x += "</InvoiceAnnulment>";
    XMLLOGV3(navFileStamp() + "XmlInvoiceAnnulmentV3_" + invoiceNumber + ".xml", x, "InvoiceAnnulment");
    return x;
}

// The request wraps the header over all documents and the current exchange token from G. It then
// adds one base64-encoded operation per document, with indexes starting at 1 in list order.
// recordAnnulment and recordUnknownAnnulment store the same i+1 numbering.
QString annulmentRequest(const QStringList &ids, const QString &code, const QString &reason)
{
    QStringList documents;
    for (const QString &id : ids)
        documents << annulmentDocument(id, code, reason);
    QString x = navRequestOpen("ManageAnnulmentRequest") + XMLFULLHEADERV3("ANNUL", documents);
    x += navElement("exchangeToken", G.CNAVTOKEN) + "<annulmentOperations>";
    for (int i = 0; i < documents.size(); ++i)
        x += "<annulmentOperation>" + navElement("index", QString::number(i + 1))
             + navElement("annulmentOperation", "ANNUL")
             + navElement("invoiceAnnulment", QString::fromStdString(navcrypto::base64Encode(documents[i].toStdString())))
             + "</annulmentOperation>";
    return x + "</annulmentOperations>" + navRequestClose("ManageAnnulmentRequest");
}


// The contents of every `name` element of an answer, a namespace prefix allowed.
QStringList elements(const QString &xml, const QString &name)
{
    // The lazy match, with DotMatchesEverything, takes each element's content up to its first
    // closing tag, across line breaks. For example, "<a:transaction>x</a:transaction>" yields "x".
    // `name` is inserted into the pattern unescaped.
    const QRegularExpression pattern("<(?:\\w+:)?" + name + ">(.*?)</(?:\\w+:)?" + name + ">",
                                     QRegularExpression::DotMatchesEverythingOption);
    QStringList found;
    for (auto it = pattern.globalMatch(xml); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

// Where the authority holds an invoice's annulment: the transaction id and the operation's index
// within that transaction.
struct Found {
    QString transactionId, index;
};

// The invoices of an annulment transaction, by number, read from its original request.
void annulledIn(const QString &transactionId, const QStringList &numbers, std::map<QString, Found> &found)
{
    const QString context = "QueryTransactionStatusRequestV3(" + transactionId + ")";
    // returnOriginalRequest asks for the sent documents, so that each annulment's invoice number
    // can be read back.
    const QString request = navRequestOpen("QueryTransactionStatusRequest") + XMLSIMPLEHEADERV3()
                            + navElement("transactionId", transactionId) + navElement("returnOriginalRequest", "true")
                            + navRequestClose("QueryTransactionStatusRequest");
    const NavAnswer reply = NAVPOSTV3("queryTransactionStatus", request, context);
    // When there is no API answer or funcCode is not OK, the function returns quietly. The
    // invoices of this transaction then count as not held.
    if (!reply.api || GETXMLVALUEV3(reply.body, "result", "funcCode") != "OK")
        return;
    for (const QString &result : elements(reply.body, "processingResult")) {
        // The originalRequest of each result is base64-encoded. A result that cannot be decoded is
        // skipped.
        const auto document = navcrypto::base64Decode(GETXMLVALUEV3(result, "processingResult", "originalRequest").toStdString());
        if (!document)
            continue;
        const QString reference =
            GETXMLVALUEV3(QString::fromUtf8(document->data(), qsizetype(document->size())), "InvoiceAnnulment",
                          "annulmentReference");
        // Only the numbers asked about are kept. When several transactions hold the same number,
        // the one read last overwrites the others in the map.
        if (numbers.contains(reference))
            found[reference] = {transactionId, GETXMLVALUEV3("<r>" + result, "r", "index")};
    }
}

// The annulments the authority holds for the invoices among the transactions
// it received in the interval; `answered` false when it could not be asked.
std::map<QString, Found> heldAnnulments(const QStringList &numbers, const QDateTime &from, bool &answered)
{
    std::map<QString, Found> found;
    answered = false;
    // The upper end of the interval is one minute past the current UTC time.
    const QDateTime to = QDateTime::currentDateTimeUtc().addSecs(60);
    int pages = 1;
    // pages starts at 1 and is reset from each answer's availablePage, so the loop walks every
    // page. Any failed page discards everything found so far and leaves `answered` false.
    for (int page = 1; page <= pages; ++page) {
        const QString context = "QueryTransactionListRequestV3(" + numbers.join(",") + ")";
        const QString request = navRequestOpen("QueryTransactionListRequest") + XMLSIMPLEHEADERV3()
                                + navElement("page", QString::number(page)) + "<insDate>"
                                + navElement("dateTimeFrom", NAVTIMESTAMPV3(from))
                                + navElement("dateTimeTo", NAVTIMESTAMPV3(to)) + "</insDate>"
                                + navRequestClose("QueryTransactionListRequest");
        const NavAnswer reply = NAVPOSTV3("queryTransactionList", request, context);
        if (!reply.api || GETXMLVALUEV3(reply.body, "result", "funcCode") != "OK") {
            NAVERRORLOGV3(context + " -> a NAV nem adott választ");
            return {};
        }
        // A missing or zero availablePage counts as one page.
        pages = qMax(1, GETXMLVALUEV3(reply.body, "transactionListResult", "availablePage").toInt());
        for (const QString &t : elements(reply.body, "transaction")) {
            const QString id = GETXMLVALUEV3("<r>" + t, "r", "transactionId");
            // Only transactions marked as technical annulments whose id passes navIsEntityId are
            // opened, each with its own status query.
            if (GETXMLVALUEV3("<r>" + t, "r", "technicalAnnulment") == "true" && navIsEntityId(id))
                annulledIn(id, numbers, found);
        }
    }
    answered = true;
    return found;
}

bool recordAnnulment(const QString &invoiceNumber, const Found &f, const QString &context)
{
    // An empty or non-numeric index gives toInt 0, which is stored as 1. An SQL error is logged,
    // and false is returned.
    Result r = SQL("UPDATE invoiceheaders SET NavAnnulIndex=" + std::to_string(qMax(1, f.index.toInt()))
                   + ", NavTransactionIdAnnul=" + sqlQuote(f.transactionId.toStdString())
                   + " WHERE bizszam=" + sqlQuote(invoiceNumber.toStdString()));
    if (r.NETERR())
        NAVSTEPERROR(context + " -> UPDATE invoiceheaders", QString::fromStdString(r.errorText()), QStringLiteral("SQL"));
    return !r.NETERR();
}

// Before sending: the invoices whose earlier annulment the authority already holds are
// recorded and left out; false when the authority could not be asked about a pending one.
bool dropHeldAnnulments(QStringList &ids, const QString &context)
{
    QStringList pending;
    // The interval starts 30 days back. A pending invoice's NavRID moment moves the start forward
    // when it is later, so the latest such moment wins.
    QDateTime from = QDateTime::currentDateTimeUtc().addDays(-30);
    for (const QString &id : ids) {
        Result r = SQL("SELECT * FROM invoiceheaders WHERE bizszam=" + sqlQuote(id.toStdString()));
        // Only invoices whose header row is pending (an index but no transaction id) are asked
        // about. All other invoices go on to sending unchanged.
        if (r.LASTREC() > 0 && navAnnulmentPending(r.GETROW(1))) {
            pending << id;
            const QDateTime uploaded = navRequestIdMoment(QString::fromStdString(r.GETROW(1).text("NavRID")));
            if (uploaded.isValid() && uploaded > from)
                from = uploaded;
        }
    }
    if (pending.isEmpty())
        return true;
    NAVWARNINGLOGV3(context + " -> függő érvénytelenítés, lekérdezés a NAV-tól újraküldés előtt: " + pending.join(","));
    bool answered = false;
    const auto held = heldAnnulments(pending, from.addSecs(-60), answered);
    // When the authority cannot be asked, nothing is removed and the caller refuses to send at
    // all.
    if (!answered)
        return false;
    // Each annulment the authority already holds is recorded and removed from `ids`. What remains
    // in `ids` is sent.
    for (const auto &[number, f] : held) {
        recordAnnulment(number, f, context);
        NAVWARNINGLOGV3(context + " -> a NAV már tárolja a(z) " + number + " érvénytelenítését, nincs újraküldés");
        ids.removeAll(number);
    }
    return true;
}

// After a lost answer: what the authority holds is recorded; the rest is marked
// pending (NavAnnulIndex without a transaction id) and asked about before any resend.
void recordUnknownAnnulment(const QStringList &ids, const QDateTime &sentAt, const QString &context)
{
    NAVWARNINGLOGV3(context + " -> az érvénytelenítés kimenete ismeretlen, lekérdezés a NAV-tól");
    bool answered = false;
    // If the query goes unanswered, `held` is empty, and every invoice falls through to the
    // pending branch below.
    const auto held = heldAnnulments(ids, sentAt.addSecs(-60), answered);
    for (int i = 0; i < ids.size(); ++i) {
        const auto it = held.find(ids[i]);
        if (it != held.end()) {
            recordAnnulment(ids[i], it->second, context);
            continue;
        }
        // This request supersedes an earlier annulment's record.
        Result r = SQL("UPDATE invoiceheaders SET NavAnnulIndex=" + std::to_string(i + 1)
                       + ", NavTransactionIdAnnul=NULL, NavInvoiceStatusAnnul=NULL, NavValidationResultCodeAnnul=NULL, "
                         "NavErrorAnnul=0 WHERE bizszam=" + sqlQuote(ids[i].toStdString()));
        if (r.NETERR())
            NAVSTEPERROR(context + " -> UPDATE invoiceheaders", QString::fromStdString(r.errorText()), QStringLiteral("SQL"));
        NAVWARNINGLOGV3(context + " -> FÜGGŐBEN: a(z) " + ids[i] + " érvénytelenítése; újraküldés előtt a NAV-tól kérdezzük");
    }
}

void checkAnnulments(const QStringList &ids)
{
    // Each invoice's status is checked. The first uses "ANNUL_5_SEC" and the rest use "ANNUL".
    for (int i = 0; i < ids.size(); ++i)
        CHECKFROMNAVINVOICESTATUSV3(ids[i], i == 0 ? QStringLiteral("ANNUL_5_SEC") : QStringLiteral("ANNUL"));
    ui::WAITOFF();
    refreshOpenAccount();  // the desk's invoice grid shows the annulment's state
}

}  // namespace

bool navAnnulmentPending(const Row &header)
{
    const std::string id = header.text("NavTransactionIdAnnul");
    // Pending means an index above 0 without a transaction id. The text "Null" counts as no id.
    return header.num("NavAnnulIndex") > 0 && (id.empty() || id == "Null");
}

// The query interval starts at the invoice's NavRID moment, or 30 days back when that moment is
// invalid. The function returns an empty list when the authority did not answer, holds no
// annulment, or the record could not be written. Otherwise it returns the status query of the
// transaction it found.
QStringList navSettlePendingAnnulment(const Row &header, const QString &invoiceNumber)
{
    const QString context = "CheckFromNavAllInvoiceStatusV3(" + invoiceNumber + ", ANNUL)";
    QDateTime from = navRequestIdMoment(QString::fromStdString(header.text("NavRID")));
    if (!from.isValid())
        from = QDateTime::currentDateTimeUtc().addDays(-30);
    bool answered = false;
    const auto held = heldAnnulments({invoiceNumber}, from.addSecs(-60), answered);
    const auto it = held.find(invoiceNumber);
    if (!answered || it == held.end()) {
        NAVWARNINGLOGV3(context + " -> FÜGGŐBEN: a NAV " + (answered ? "nem tárol érvénytelenítést" : "nem válaszolt"));
        return {};
    }
    if (!recordAnnulment(invoiceNumber, it->second, context))
        return {};
    return QUERYTRANSACTIONSTATUSREQUESTV3(it->second.transactionId, QStringLiteral("ANNUL"));
}

bool MANAGEANNULMENTREQUESTV3(const QStringList &invoiceNumbers, const QString &codeName, const QString &reason)
{
    // Flow: validate the input, drop annulments that are already held, then either only check
    // statuses or wait for the token, send, and record according to the outcome.
    if (invoiceNumbers.isEmpty()) {
        NAVERRORLOGV3(QStringLiteral("ManageAnnulmentRequestV3([aId], ... ); Hiba: Üres a paraméter tömb!"));
        return false;
    }
    // A single empty number rejects the whole list before anything is sent.
    if (invoiceNumbers.contains(QString())) {
        NAVERRORLOGV3(QStringLiteral("ManageAnnulmentRequestV3([aId], ... ); Hiba: Üres a paraméter string!"));
        return false;
    }
    // The code name is sent upper-cased, so "annul" becomes "ANNUL".
    const QString code = codeName.toUpper();
    QStringList toSend = invoiceNumbers;
    const QString context = "ManageAnnulmentRequestV3([" + invoiceNumbers.join(",") + "], " + code + ")";
    if (!dropHeldAnnulments(toSend, context)) {
        NAVERRORLOGV3(context + " -> a függő érvénytelenítésről a NAV nem adott választ, nincs újraküldés");
        return false;
    }
    if (toSend.isEmpty()) {
        checkAnnulments(invoiceNumbers);
        return true;
    }
    const QString ids = toSend.join(",");
    // If navWaitForToken fails, nothing is sent and the function returns false.
    if (!navWaitForToken(context, true))
        return false;
    ui::WAITON("ManageAnnulmentRequestV3( [" + ids + "], " + code + ")");

    const QString request = annulmentRequest(toSend, code, reason);
    XMLLOGV3(navFileStamp() + "_XmlManageAnnulmentRequestV3_" + ids + ".xml", request, "InvoiceAnnulment");
    XMLLOGV3(navFileStamp() + "_ManageAnnulmentRequest_[" + ids + "].xml", request, "InvoiceAnnulment");
    // The send moment is taken before the post, so that a later query interval starting from it
    // covers this request.
    const QDateTime sentAt = QDateTime::currentDateTimeUtc();
    const NavAnswer reply = NAVPOSTV3("manageAnnulment", request, context);
    // Without any answer, a placeholder text is logged, so both funcCode and the transaction id
    // read empty. The funcCode read from the answer is left in G.CFUNCCODE.
    const QString answer = reply.answered ? reply.body : QStringLiteral("* * * XML ERROR * * *");
    XMLLOGV3(navFileStamp() + "_ManageAnnulmentRequestV3_RESPONSE_" + ids + "_" + code + ".xml", answer, "InvoiceAnnulment");
    G.CFUNCCODE = GETXMLVALUEV3(answer, "result", "funcCode");
    const QString transactionId = GETXMLVALUEV3(answer, "ManageAnnulmentResponse", "transactionId");
    // An unknown outcome, or an id that navIsEntityId rejects, is handled as a lost answer.
    // Invoices the authority holds are recorded; the rest are marked pending. In both cases the
    // statuses are checked and false is returned.
    if (reply.outcomeUnknown() || (!transactionId.isEmpty() && !navIsEntityId(transactionId))) {
        recordUnknownAnnulment(toSend, sentAt, context);
        checkAnnulments(invoiceNumbers);
        return false;
    }
    // An answer without a transaction id is logged. No invoice is recorded or checked.
    if (transactionId.isEmpty()) {
        NAVERRORLOGV3(QStringLiteral("* * * ERROR * * * ManageAnnulmentRequestV3 -> HIÁNYZÓ transactionId ") + ids);
        return false;
    }
    // toSend[i] is given index i+1, matching the index of its annulmentOperation.
    for (int i = 0; i < toSend.size(); ++i)
        recordAnnulment(toSend[i], {transactionId, QString::number(i + 1)}, context);
    // The full invoiceNumbers list is checked, so invoices found already held also get their
    // status refreshed.
    checkAnnulments(invoiceNumbers);
    return true;
}

}  // namespace kelvos
