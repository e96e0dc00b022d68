// Invoice uploads and technical annulments: every item is decoded, checked against its
// schema and a handful of business rules, and kept in one transaction whose status the
// transaction status query reports.
#include "nav.h"

#include "nav_detail.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace kelvos::sim {

namespace {

// At most this many schema messages are recorded per item; any further ones are dropped.
const size_t kMaxSchemaMessages = 10;

// A technical error with result ERROR and no tag or value. hasError makes the item aborted as soon
// as it has any of these.
NavValidation technicalError(const std::string &message)
{
    return {"ERROR", "SCHEMA_VIOLATION", message, {}, {}};
}

// A missing node, or text that does not start with a number, gives 0, because from_chars leaves
// value untouched when it fails.
double amount(const xmlNode *node)
{
    const std::string text = xmlText(node);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The issue date may be today's in Hungary, which runs ahead of UTC.
std::string latestIssueDate()
{
    // The UTC date 24 hours from now. Issue dates are compared with it as YYYY-MM-DD text, which
    // orders the same way as the dates do.
    const time_t tomorrow = time_t(nowMillis() / 1000) + 24 * 3600;
    std::tm tm{};
    gmtime_r(&tomorrow, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

std::string money(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void warnIfApart(std::vector<NavValidation> &business, double stated, double computed, const char *errorCode,
                 const char *tag, const char *what)
{
    // Differences of up to 1.0 are tolerated. A stated 1000 passes against a computed 1000.8 and
    // warns against 1001.5, with the value "1000.00".
    if (std::fabs(stated - computed) > 1.0)
        business.push_back({"WARN", errorCode,
                            std::string(what) + ": " + money(stated) + ", a tételek összege: " + money(computed), tag,
                            money(stated)});
}

// The checks that need nothing but the document and the user.
void checkDocument(const xmlNode *root, const NavUser &user, std::vector<NavValidation> &business)
{
    // The invoice, the supplier and the summary are found as descendants anywhere below their
    // parent, not only as direct children.
    const xmlNode *invoice = xmlDescendant(root, kNavDataNs, "invoice");
    const xmlNode *supplier = xmlDescendant(invoice, kNavDataNs, "supplierTaxNumber");
    const std::string supplierId = xmlPath(supplier, {{kNavBaseNs, "taxpayerId"}});
    // Recorded as an ERROR, so a supplier tax number that differs from the user's aborts the item.
    if (supplierId != user.taxNumber)
        business.push_back({"ERROR", "INVALID_SUPPLIER_TAX_NUMBER",
                            "Az eladó adószáma nem a technikai felhasználó adózójáé.", "supplierTaxNumber", supplierId});

    const std::string issueDate = xmlPath(root, {{kNavDataNs, "invoiceIssueDate"}});
    // A plain text comparison. An issue date later than tomorrow's UTC date only warns; it does
    // not abort the item.
    if (issueDate > latestIssueDate())
        business.push_back({"WARN", "INVOICE_ISSUE_DATE_IN_FUTURE", "A számla kelte jövőbeli dátum.",
                            "invoiceIssueDate", issueDate});

    double nets = 0, vats = 0, grosses = 0;
    for (const xmlNode *line : xmlDescendants(xmlDescendant(invoice, kNavDataNs, "invoiceLines"), kNavDataNs, "line")) {
        const xmlNode *amounts = xmlChild(line, kNavDataNs, "lineAmountsNormal");
        // Lines without lineAmountsNormal are left out of both the line check and the sums.
        if (!amounts)
            continue;
        const double net = amount(xmlDescendant(amounts, kNavDataNs, "lineNetAmount"));
        const double vat = amount(xmlDescendant(amounts, kNavDataNs, "lineVatAmount"));
        const xmlNode *grossNode = xmlDescendant(amounts, kNavDataNs, "lineGrossAmountNormal");
        // Without a stated gross, the line's gross is taken as net plus VAT. Such a line never
        // warns, and it adds net+vat to the gross total.
        const double gross = grossNode ? amount(grossNode) : net + vat;
        nets += net;
        vats += vat;
        grosses += gross;
        // Example: net 100, VAT 27 and gross 130 differ by 3, which warns with the value "130.00";
        // a gross of 127.5 passes.
        if (std::fabs(net + vat - gross) > 1.0) {
            NavValidation v{"WARN", "INCORRECT_LINE_GROSS_AMOUNT",
                            "A tétel nettó összege és ÁFÁ-ja együtt " + money(net + vat) + ", a bruttó összeg "
                                + money(gross) + ".",
                            "lineGrossAmountNormal", money(gross)};
            // The warning points at the line by its lineNumber. A non-numeric lineNumber gives 0,
            // which pointer leaves out.
            v.line = std::atoi(xmlPath(line, {{kNavDataNs, "lineNumber"}}).c_str());
            business.push_back(v);
        }
    }

    // Each summary total is compared with the sum of the lines only when that total is present.
    const xmlNode *summary = xmlDescendant(invoice, kNavDataNs, "invoiceSummary");
    if (const xmlNode *net = xmlDescendant(summary, kNavDataNs, "invoiceNetAmount"))
        warnIfApart(business, amount(net), nets, "INCORRECT_SUMMARY_NET_AMOUNT", "invoiceNetAmount",
                    "A számla nettó végösszege");
    if (const xmlNode *vat = xmlDescendant(summary, kNavDataNs, "invoiceVatAmount"))
        warnIfApart(business, amount(vat), vats, "INCORRECT_SUMMARY_VAT_AMOUNT", "invoiceVatAmount",
                    "A számla ÁFA végösszege");
    if (const xmlNode *gross = xmlDescendant(summary, kNavDataNs, "invoiceGrossAmount"))
        warnIfApart(business, amount(gross), grosses, "INCORRECT_SUMMARY_GROSS_AMOUNT", "invoiceGrossAmount",
                    "A számla bruttó végösszege");
}

// An item is aborted on any technical error or any business ERROR; WARN messages never abort it.
bool hasError(const NavStoredInvoice &item)
{
    if (!item.technical.empty())
        return true;
    for (const NavValidation &v : item.business)
        if (v.resultCode == "ERROR")
            return true;
    return false;
}

// Decodes an item and checks it against its schema; false when it is not a valid document.
bool decodeItem(NavStoredInvoice &item, xmlSchemaPtr schema, const char *ns, const char *rootName, XmlDocPtr &doc)
{
    // Undecodable base64 and XML that is not well-formed each end the checks at once. Schema
    // errors and a wrong root element are both recorded, in that order.
    const std::optional<std::string> decoded = base64Decode(item.base64);
    if (!decoded) {
        item.technical.push_back(technicalError("A tartalom nem base64 kódolású."));
        return false;
    }
    item.data = *decoded;
    // With a null schema, only well-formedness is checked.
    XmlCheck check = parseXml(item.data, schema);
    if (!check.doc) {
        item.technical.push_back(technicalError("A tartalom nem jól formált XML: " + check.parseError));
        return false;
    }
    for (size_t i = 0; i < check.schemaErrors.size() && i < kMaxSchemaMessages; ++i)
        item.technical.push_back(technicalError(check.schemaErrors[i]));
    const xmlNode *root = xmlDocGetRootElement(check.doc.get());
    if (!xmlIs(root, ns, rootName))
        item.technical.push_back(technicalError(std::string("A tartalom gyökéreleme nem ") + rootName + "."));
    // The parsed document is handed back even when schema or root errors were recorded, so the
    // caller can still read the invoice number. The function returns true only when no technical
    // error was recorded at all.
    doc = std::move(check.doc);
    return item.technical.empty();
}

std::string pointer(const NavValidation &v)
{
    // No pointer element is written when there is no tag, no value and no positive line.
    if (v.tag.empty() && v.value.empty() && v.line <= 0)
        return {};
    std::string xml = "<pointer>";
    if (!v.tag.empty())
        xml += xmlElement("tag", v.tag);
    if (!v.value.empty())
        xml += xmlElement("value", v.value);
    if (v.line > 0)
        xml += xmlElement("line", std::to_string(v.line));
    return xml + "</pointer>";
}

std::string processingResult(const NavStoredInvoice &item, bool withOriginal)
{
    // Assembles the item's processingResult: index, status, messages while final, the compression
    // flag and, if asked for, the original document.
    std::string xml = "<processingResult>" + xmlElement("index", std::to_string(item.index))
                      + xmlElement("invoiceStatus", item.status);
    // The messages come with the final status, as the processing gives them.
    if (item.status == item.outcome) {
        // While the status is still RECEIVED or PROCESSING, and so differs from the outcome, no
        // messages are written.
        for (const NavValidation &v : item.technical)
            xml += technicalMessage(v.errorCode, v.message);
        for (const NavValidation &v : item.business)
            xml += "<businessValidationMessages>" + xmlElement("validationResultCode", v.resultCode)
                   + xmlElement("validationErrorCode", v.errorCode) + xmlElement("message", v.message) + pointer(v)
                   + "</businessValidationMessages>";
    }
    xml += "<compressedContentIndicator>false</compressedContentIndicator>";
    // Re-encodes item.data, the decoded bytes, rather than returning the received base64 text.
    if (withOriginal)
        xml += xmlElement("originalRequest", base64Encode(item.data));
    return xml + "</processingResult>";
}

// The indexes must form a permutation of 1..n, in any order. For three operations, 2,1,3 passes,
// while 1,1,3 fails, and so does a 0 (which a non-numeric index also becomes) or a 4. seen has n+1
// slots so that index n can be marked.
bool indexesInOrder(const std::vector<xmlNode *> &operations)
{
    std::vector<bool> seen(operations.size() + 1, false);
    for (const xmlNode *op : operations) {
        const int index = std::atoi(xmlPath(op, {{kNavApiNs, "index"}}).c_str());
        if (index < 1 || index > int(operations.size()) || seen[size_t(index)])
            return false;
        seen[size_t(index)] = true;
    }
    return true;
}

// What a modifying document (MODIFY, STORNO) says about the invoice it modifies.
struct Modification {
    bool referenced = false;  // it carries invoiceReference
    // original and index hold the text of originalInvoiceNumber and modificationIndex, and are
    // compared as text.
    std::string original, index;
    // True only when modifyWithoutMaster reads exactly "true".
    bool withoutMaster = false;
    // One line of the modifying document: its lineNumber and, when it carries
    // lineModificationReference, the lineOperation and lineNumberReference found there.
    struct Line {
        int number = 0;
        bool referenced = false;
        std::string operation;
        int reference = 0;
    };
    std::vector<Line> lines;
};

const xmlNode *invoiceOf(const XmlDocPtr &doc)
{
    // With no document there is no invoice, so a document that did not parse yields null.
    return doc ? xmlDescendant(xmlDocGetRootElement(doc.get()), kNavDataNs, "invoice") : nullptr;
}

std::vector<xmlNode *> invoiceLines(const xmlNode *invoice)
{
    // Direct children only, unlike the descendant search that checkDocument uses.
    return xmlChildren(xmlChild(invoice, kNavDataNs, "invoiceLines"), kNavDataNs, "line");
}

// Parses the document again, without a schema, every time it is called. Anything absent from the
// document keeps its default of false, empty or 0.
Modification readModification(const std::string &data)
{
    const XmlCheck check = parseXml(data, nullptr);
    const xmlNode *invoice = invoiceOf(check.doc);
    Modification m;
    if (const xmlNode *reference = xmlChild(invoice, kNavDataNs, "invoiceReference")) {
        m.referenced = true;
        m.original = xmlPath(reference, {{kNavDataNs, "originalInvoiceNumber"}});
        m.withoutMaster = xmlPath(reference, {{kNavDataNs, "modifyWithoutMaster"}}) == "true";
        m.index = xmlPath(reference, {{kNavDataNs, "modificationIndex"}});
    }
    for (const xmlNode *line : invoiceLines(invoice)) {
        Modification::Line l;
        l.number = std::atoi(xmlPath(line, {{kNavDataNs, "lineNumber"}}).c_str());
        if (const xmlNode *ref = xmlChild(line, kNavDataNs, "lineModificationReference")) {
            l.referenced = true;
            l.operation = xmlPath(ref, {{kNavDataNs, "lineOperation"}});
            l.reference = std::atoi(xmlPath(ref, {{kNavDataNs, "lineNumberReference"}}).c_str());
        }
        m.lines.push_back(l);
    }
    return m;
}

bool modifying(const std::string &operation)
{
    return operation == "MODIFY" || operation == "STORNO";
}

// A modifying document names the invoice it modifies; unless it says the original was
// never reported, that original must be an accepted invoice of the same supplier. Each
// modification of one original has its own index, and every line is a new line
// numbered after the original's lines.
void checkModification(NavStoredInvoice &item, const std::vector<NavStoredInvoice> &stored)
{
    const Modification m = readModification(item.data);
    // Without invoiceReference, no further check is made on the item.
    if (!m.referenced) {
        item.business.push_back({"ERROR", "MISSING_INVOICE_REFERENCE",
                                 "Módosító vagy érvénytelenítő számlának hivatkoznia kell az eredeti számlára.",
                                 "invoiceReference", {}});
        return;
    }
    const NavStoredInvoice *original = nullptr;
    bool indexTaken = false;
    // Only accepted (DONE) invoices of the same tax number count, both for finding the original
    // and for indexes already used. If several match the number, the last one found is used.
    for (const NavStoredInvoice &s : stored) {
        if (s.taxNumber != item.taxNumber || s.outcome != "DONE")
            continue;
        if (s.invoiceNumber == m.original)
            original = &s;
        if (modifying(s.operation)) {
            // Each earlier accepted modification is parsed again, and the index counts as taken
            // when both its original number and its index are the same text.
            const Modification earlier = readModification(s.data);
            indexTaken = indexTaken || (earlier.original == m.original && earlier.index == m.index);
        }
    }
    // When modifyWithoutMaster is true, an unknown original is accepted.
    if (!original && !m.withoutMaster)
        item.business.push_back({"ERROR", "ORIGINAL_INVOICE_UNKNOWN",
                                 "Az eredeti számla nem ismert ennél az eladónál, a modifyWithoutMaster mégis false.",
                                 "originalInvoiceNumber", m.original});
    if (indexTaken)
        item.business.push_back({"ERROR", "MODIFICATION_INDEX_NOT_UNIQUE",
                                 "Ezzel a módosítási sorszámmal már érkezett módosítás az eredeti számlához.",
                                 "modificationIndex", m.index});
    // The original's line count, or 0 when the original is not found; in that case any positive
    // line reference passes the check below.
    const size_t originalLines = original ? invoiceLines(invoiceOf(parseXml(original->data, nullptr).doc)).size() : 0;
    for (const Modification::Line &l : m.lines) {
        NavValidation v{"ERROR", "", "", "lineModificationReference", {}};
        // Each line adds at most one error. Example: against a three-line original, a CREATE line
        // referencing 3 is too low, while one referencing 4 passes.
        if (!l.referenced || l.operation != "CREATE") {
            v.errorCode = "LINE_MODIFICATION_REFERENCE_MISSING";
            v.message = "A módosító számla tételének új tételként (CREATE) kell hivatkoznia az eredeti számlára.";
        } else if (l.reference <= int(originalLines)) {
            v.errorCode = "LINE_NUMBER_REFERENCE_TOO_LOW";
            v.message = "Az új tétel sorszáma (" + std::to_string(l.reference) + ") nem nagyobb az eredeti számla "
                        + std::to_string(originalLines) + " tételénél.";
            v.tag = "lineNumberReference";
            v.value = std::to_string(l.reference);
        } else {
            continue;
        }
        // The error points at the modifying document's own lineNumber.
        v.line = l.number;
        item.business.push_back(v);
    }
}

}  // namespace

// Builds the stored form of one upload item without taking mutex_ or storing anything;
// openTransaction stores it later.
NavStoredInvoice NavService::receiveInvoice(const NavUser &user, int index, const std::string &operation,
                                            const std::string &base64)
{
    NavStoredInvoice item;
    item.index = index;
    item.operation = operation;
    item.base64 = base64;
    item.login = user.login;
    item.taxNumber = user.taxNumber;
    item.receivedMillis = nowMillis();
    item.receivedAt = utcTimestamp(item.receivedMillis);
    XmlDocPtr doc;
    // Without loaded schemas, the document is checked for well-formedness only.
    const bool valid = decodeItem(item, schemas_ ? schemas_->data : nullptr, kNavDataNs, "InvoiceData", doc);
    const xmlNode *root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    // The invoice number is read whenever the XML parsed, even with schema errors, so the item can
    // still be reported and matched by its number.
    item.invoiceNumber = xmlPath(root, {{kNavDataNs, "invoiceNumber"}});
    // The document checks run only on schema-valid items; the rules that need other stored
    // invoices are applied later, in openTransaction.
    if (valid)
        checkDocument(root, user, item.business);
    return item;
}

NavStoredInvoice NavService::receiveAnnulment(const NavUser &user, int index, const std::string &base64)
{
    NavStoredInvoice item;
    item.index = index;
    item.operation = "ANNUL";
    item.base64 = base64;
    item.login = user.login;
    item.taxNumber = user.taxNumber;
    item.receivedMillis = nowMillis();
    item.receivedAt = utcTimestamp(item.receivedMillis);
    XmlDocPtr doc;
    decodeItem(item, schemas_ ? schemas_->annul : nullptr, kNavAnnulNs, "InvoiceAnnulment", doc);
    // For annulments, invoiceNumber holds annulmentReference, the number of the invoice being
    // annulled, which openTransaction looks up among the accepted invoices.
    item.invoiceNumber = xmlPath(doc ? xmlDocGetRootElement(doc.get()) : nullptr, {{kNavAnnulNs, "annulmentReference"}});
    return item;
}

// Draws 20 characters of A-Z and 0-9, and draws again on a collision. It reads transactions_, so
// the caller must hold mutex_.
std::string NavService::newTransactionId() const
{
    std::string id;
    do
        id = randomUpperAlnum(20);
    while (transactions_.count(id) > 0);
    return id;
}

// Applies the rules that depend on what is already stored, all under mutex_, and then stores each
// item and the transaction. Items are appended one by one with their outcome already set, so an
// earlier item of the same request counts as stored. For example, a second CREATE with the same
// number in one request fails as not unique.
std::string NavService::openTransaction(const NavUser &user, bool annulment, std::vector<NavStoredInvoice> items)
{
    std::lock_guard lock(mutex_);
    Transaction transaction;
    transaction.id = newTransactionId();
    transaction.login = user.login;
    transaction.taxNumber = user.taxNumber;
    transaction.annulment = annulment;
    transaction.receivedMillis = nowMillis();
    // Taken now, so the number of queries before the final status is fixed for each transaction.
    transaction.queriesUntilDone = queriesUntilDone_;

    // True when an accepted invoice of this tax number already carries the number; invoices whose
    // outcome is ABORTED do not count.
    const auto accepted = [&](const std::string &number) {
        for (const NavStoredInvoice &stored : invoices_)
            if (stored.invoiceNumber == number && stored.taxNumber == user.taxNumber && stored.outcome == "DONE")
                return true;
        return false;
    };
    std::vector<NavStoredInvoice> &store = annulment ? annulments_ : invoices_;
    for (NavStoredInvoice &item : items) {
        // The upload rules run only on items without technical errors.
        if (item.technical.empty() && !annulment) {
            if (item.operation == "CREATE" && accepted(item.invoiceNumber))
                item.business.push_back({"ERROR", "INVOICE_NUMBER_NOT_UNIQUE",
                                         "Ezzel a számlaszámmal már érkezett befogadott számla.", "invoiceNumber",
                                         item.invoiceNumber});
            if (modifying(item.operation))
                checkModification(item, invoices_);
            // aborted_ and warned_ hold invoice numbers that receive a demanded error or warning
            // whatever their content.
            if (aborted_.count(item.invoiceNumber) > 0)
                item.business.push_back({"ERROR", "DEMANDED_ERROR", "Hiba a tesztkörnyezet kérésére.",
                                         "invoiceNumber", item.invoiceNumber});
            if (warned_.count(item.invoiceNumber) > 0)
                item.business.push_back({"WARN", "DEMANDED_WARNING", "Figyelmeztetés a tesztkörnyezet kérésére.",
                                         "invoiceNumber", item.invoiceNumber});
        }
        if (item.technical.empty() && annulment && !accepted(item.invoiceNumber))
            item.business.push_back({"ERROR", "ANNULMENT_REFERENCE_NOT_FOUND",
                                     "A technikai érvénytelenítés nem létező vagy nem befogadott számlára hivatkozik.",
                                     "annulmentReference", item.invoiceNumber});
        item.transactionId = transaction.id;
        // The outcome is decided here. The status shows it at once only when no queries are to be
        // waited for; otherwise it starts as RECEIVED.
        item.outcome = hasError(item) ? "ABORTED" : "DONE";
        item.status = transaction.queriesUntilDone > 0 ? "RECEIVED" : item.outcome;
        // The transaction records positions in the store vector, so it relies on that vector
        // keeping its order.
        transaction.items.push_back(store.size());
        store.push_back(std::move(item));
    }
    transactions_[transaction.id] = transaction;
    return transaction.id;
}

NavAnswer NavService::manageInvoice(const NavParsedRequest &request, const NavUser &user)
{
    const xmlNode *list = xmlChild(request.root, kNavApiNs, "invoiceOperations");
    const std::string compressed = xmlPath(list, {{kNavApiNs, "compressedContent"}});
    // Both "true" and "1" count as compressed content, and compressed content is refused.
    if (compressed == "true" || compressed == "1")
        return errorAnswer(request, NavError::InvalidRequest, "Tömörített tartalmat ez a szolgáltatás nem fogad.");
    const std::vector<xmlNode *> operations = xmlChildren(list, kNavApiNs, "invoiceOperation");
    // An empty list, or indexes that are not a permutation of 1..n, refuses the whole request
    // before anything is stored.
    if (operations.empty() || !indexesInOrder(operations))
        return errorAnswer(request, NavError::InvalidRequest, "A tételek sorszámai nem 1-től folytonosak.");

    std::vector<NavStoredInvoice> items;
    // Items are received and stored in document order; each keeps its own index for reporting.
    for (const xmlNode *op : operations)
        items.push_back(receiveInvoice(user, std::atoi(xmlPath(op, {{kNavApiNs, "index"}}).c_str()),
                                       xmlPath(op, {{kNavApiNs, "invoiceOperation"}}),
                                       xmlPath(op, {{kNavApiNs, "invoiceData"}})));
    // The answer carries only the transaction id; the per-item results come from
    // queryTransactionStatus.
    const std::string id = openTransaction(user, false, std::move(items));
    return okAnswer(request, "ManageInvoiceResponse", xmlElement("transactionId", id));
}

NavAnswer NavService::manageAnnulment(const NavParsedRequest &request, const NavUser &user)
{
    const xmlNode *list = xmlChild(request.root, kNavApiNs, "annulmentOperations");
    const std::vector<xmlNode *> operations = xmlChildren(list, kNavApiNs, "annulmentOperation");
    if (operations.empty() || !indexesInOrder(operations))
        return errorAnswer(request, NavError::InvalidRequest, "A tételek sorszámai nem 1-től folytonosak.");

    std::vector<NavStoredInvoice> items;
    for (const xmlNode *op : operations)
        items.push_back(receiveAnnulment(user, std::atoi(xmlPath(op, {{kNavApiNs, "index"}}).c_str()),
                                         xmlPath(op, {{kNavApiNs, "invoiceAnnulment"}})));
    const std::string id = openTransaction(user, true, std::move(items));
    return okAnswer(request, "ManageAnnulmentResponse", xmlElement("transactionId", id));
}

NavAnswer NavService::queryTransactionStatus(const NavParsedRequest &request, const NavUser &user)
{
    const std::string id = xmlPath(request.root, {{kNavApiNs, "transactionId"}});
    const std::string original = xmlPath(request.root, {{kNavApiNs, "returnOriginalRequest"}});
    // As with compressedContent, both "true" and "1" ask for the original documents.
    const bool withOriginal = original == "true" || original == "1";

    std::lock_guard lock(mutex_);
    const auto found = transactions_.find(id);
    // Any user of the same tax number can see the transaction, not only the login that opened it.
    // An unknown id and another taxpayer's id get the same error.
    if (found == transactions_.end() || found->second.taxNumber != user.taxNumber)
        return errorAnswer(request, NavError::InvalidTransactionId, "Nincs ilyen tranzakció: " + id);
    Transaction &transaction = found->second;
    // Every call counts as one query and can advance the statuses it reports, which are written
    // back into the stored items.
    ++transaction.queries;
    std::vector<NavStoredInvoice> &store = transaction.annulment ? annulments_ : invoices_;

    std::string results = "<processingResults>";
    bool aborted = false, final = true;
    for (size_t position : transaction.items) {
        NavStoredInvoice &item = store[position];
        // With queriesUntilDone at 2, the first query shows RECEIVED, the second PROCESSING, and
        // the third and later ones the final outcome. With 0, even the first query shows the
        // outcome.
        if (transaction.queries <= transaction.queriesUntilDone)
            item.status = transaction.queries == 1 ? "RECEIVED" : "PROCESSING";
        else
            item.status = item.outcome;
        // aborted follows the outcomes even before they are shown, but it affects the annulment
        // status only once every item is final.
        aborted = aborted || item.outcome == "ABORTED";
        final = final && item.status == item.outcome;
        results += processingResult(item, withOriginal);
    }
    results += "<originalRequestVersion>3.0</originalRequestVersion>";
    // An annulment transaction reports NOT_VERIFIABLE once it is final with at least one item
    // aborted, and VERIFICATION_PENDING in every other case.
    if (transaction.annulment)
        results += "<annulmentData>"
                   + xmlElement("annulmentVerificationStatus",
                                final && aborted ? "NOT_VERIFIABLE" : "VERIFICATION_PENDING")
                   + "</annulmentData>";
    results += "</processingResults>";
    return okAnswer(request, "QueryTransactionStatusResponse", results);
}

}  // namespace kelvos::sim
