// The Online Invoice operations that hand out or look up: the exchange token, the taxpayer
// register and an invoice as it was received.
#include "nav.h"

#include "nav_detail.h"

namespace kelvos::sim {

namespace {

// Returns an empty string for an empty value, so the element is left out entirely rather than
// written with no content.
std::string optionalElement(std::string_view name, std::string_view value)
{
    return value.empty() ? std::string() : xmlElement(name, value);
}

// Builds the taxpayer block in a fixed element order. The VAT code, county code and house number
// are omitted when empty, every other field is written even when empty, and the country code is
// always HU.
std::string taxpayerData(const NavTaxpayer &t)
{
    return "<taxpayerData>" + xmlElement("taxpayerName", t.name) + "<taxNumberDetail>"
           + xmlElement("base:taxpayerId", t.taxpayerId) + optionalElement("base:vatCode", t.vatCode)
           + optionalElement("base:countyCode", t.countyCode) + "</taxNumberDetail>"
           + xmlElement("incorporation", t.incorporation)
           + "<taxpayerAddressList><taxpayerAddressItem>" + xmlElement("taxpayerAddressType", t.addressType)
           + "<taxpayerAddress>" + xmlElement("base:countryCode", "HU") + xmlElement("base:postalCode", t.postalCode)
           + xmlElement("base:city", t.city) + xmlElement("base:streetName", t.streetName)
           + xmlElement("base:publicPlaceCategory", t.publicPlaceCategory) + optionalElement("base:number", t.number)
           + "</taxpayerAddress></taxpayerAddressItem></taxpayerAddressList></taxpayerData>";
}

}  // namespace

// The token is stored under its plain text, while the answer carries it AES-encrypted with the
// user's exchange key and base64-encoded. An empty token or empty ciphertext is treated as
// failure, and nothing is stored in that case.
NavAnswer NavService::tokenExchange(const NavParsedRequest &request, const NavUser &user)
{
    const std::string token = newExchangeToken();
    const std::string encrypted = aes128EcbEncrypt(token, user.exchangeKey);
    if (token.empty() || encrypted.empty())
        return errorAnswer(request, NavError::OperationFailed, "A token nem titkosítható a felhasználó cserekulcsával.");
    const long long from = nowMillis();
    // Widening to long long before multiplying keeps the millisecond product out of int range
    // trouble; with a validity of 300 seconds, to is from + 300000.
    const long long to = from + (long long)config_.tokenValiditySeconds * 1000;
    {
        // tokens_ is shared with the other handlers, so it is only touched under mutex_; an equal
        // token already in the map would be overwritten.
        std::lock_guard lock(mutex_);
        tokens_[token] = Token{user.login, to, false};
    }
    return okAnswer(request, "TokenExchangeResponse",
                    xmlElement("encodedExchangeToken", base64Encode(encrypted))
                        + xmlElement("tokenValidityFrom", utcTimestamp(from))
                        + xmlElement("tokenValidityTo", utcTimestamp(to)));
}

NavAnswer NavService::queryTaxpayer(const NavParsedRequest &request)
{
    const std::string taxNumber = xmlPath(request.root, {{kNavApiNs, "taxNumber"}});
    std::optional<NavTaxpayer> found;
    {
        std::lock_guard lock(mutex_);
        // The scan does not stop at a match, so when several taxpayers share an id the last one in
        // the list is answered.
        for (const NavTaxpayer &t : taxpayers_)
            if (t.taxpayerId == taxNumber)
                found = t;
    }
    // An unknown tax number is still a successful answer that reports only validity false.
    if (!found)
        return okAnswer(request, "QueryTaxpayerResponse", "<taxpayerValidity>false</taxpayerValidity>");
    return okAnswer(request, "QueryTaxpayerResponse",
                    xmlElement("infoDate", found->infoDate)
                        + xmlElement("taxpayerValidity", found->valid ? "true" : "false") + taxpayerData(*found));
}

NavAnswer NavService::queryInvoiceData(const NavParsedRequest &request, const NavUser &user)
{
    const xmlNode *query = xmlChild(request.root, kNavApiNs, "invoiceNumberQuery");
    const std::string number = xmlPath(query, {{kNavApiNs, "invoiceNumber"}});
    const std::string direction = xmlPath(query, {{kNavApiNs, "invoiceDirection"}});
    std::optional<NavStoredInvoice> found;
    // Any direction other than OUTBOUND leaves found empty, so such a query always gets an empty
    // successful answer.
    if (direction == "OUTBOUND") {
        // The service lists the invoices it accepted, those of the asking user's taxpayer,
        // once it has processed them.
        const long long listedBefore = nowMillis() - listingDelayMs_;
        // An invoice becomes visible once it is listingDelayMs_ old: with a delay of 5000 ms, one
        // received at 1000 is found from now 6000 on. When several match, the last one in the list
        // is answered.
        std::lock_guard lock(mutex_);
        for (const NavStoredInvoice &stored : invoices_)
            if (stored.invoiceNumber == number && stored.taxNumber == user.taxNumber && stored.outcome == "DONE"
                && stored.receivedMillis <= listedBefore)
                found = stored;
    }
    // No match is answered as a success with an empty body rather than as an error.
    if (!found)
        return okAnswer(request, "QueryInvoiceDataResponse", "");
    // The stored bytes are base64-encoded without compression, matching the
    // compressedContentIndicator of false; the audit block echoes the stored receive time, login,
    // transaction and index.
    return okAnswer(request, "QueryInvoiceDataResponse",
                    "<invoiceDataResult>" + xmlElement("invoiceData", base64Encode(found->data)) + "<auditData>"
                        + xmlElement("insdate", found->receivedAt) + xmlElement("insCusUser", found->login)
                        + xmlElement("source", "MGM") + xmlElement("transactionId", found->transactionId)
                        + xmlElement("index", std::to_string(found->index))
                        + xmlElement("originalRequestVersion", "3.0")
                        + "</auditData><compressedContentIndicator>false</compressedContentIndicator>"
                          "</invoiceDataResult>");
}

}  // namespace kelvos::sim

namespace kelvos::sim {

NavAnswer NavService::queryTransactionList(const NavParsedRequest &request, const NavUser &user)
{
    const xmlNode *interval = xmlChild(request.root, kNavApiNs, "insDate");
    const std::optional<long long> from = parseUtcTimestamp(xmlPath(interval, {{kNavApiNs, "dateTimeFrom"}}));
    const std::optional<long long> to = parseUtcTimestamp(xmlPath(interval, {{kNavApiNs, "dateTimeTo"}}));
    // An unparsable bound or a start after the end is rejected. Equal bounds are allowed and,
    // since both ends are inclusive, select the transactions received in exactly that millisecond.
    if (!from || !to || *from > *to)
        return errorAnswer(request, NavError::InvalidRequest, "Hibás időintervallum.");
    // Every transaction fits on the first page here.
    std::string list = xmlElement("currentPage", "1") + xmlElement("availablePage", "1");
    // The lock is held to the end of the function, covering the building of the answer as well as
    // the scan.
    std::lock_guard lock(mutex_);
    for (const auto &[id, t] : transactions_) {
        if (t.taxNumber != user.taxNumber || t.receivedMillis < *from || t.receivedMillis > *to)
            continue;
        // A transaction reads PROCESSING until its queries count reaches queriesUntilDone: with
        // queriesUntilDone 2 it is PROCESSING at 1 and FINISHED at 2.
        list += "<transaction>" + xmlElement("insDate", utcTimestamp(t.receivedMillis))
                + xmlElement("insCusUser", t.login) + xmlElement("source", "MGM") + xmlElement("transactionId", id)
                + xmlElement("requestStatus", t.queries < t.queriesUntilDone ? "PROCESSING" : "FINISHED")
                + xmlElement("technicalAnnulment", t.annulment ? "true" : "false")
                + xmlElement("originalRequestVersion", "3.0")
                + xmlElement("itemCount", std::to_string(t.items.size())) + "</transaction>";
    }
    return okAnswer(request, "QueryTransactionListResponse", "<transactionListResult>" + list + "</transactionListResult>");
}

}  // namespace kelvos::sim
