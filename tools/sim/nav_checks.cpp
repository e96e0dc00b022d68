// The checks every Online Invoice request passes before its operation runs: form,
// versions, request id, timestamp, the technical user, the signature, the token.
#include "nav.h"

#include "nav_detail.h"

#include <algorithm>
#include <cstdlib>

namespace kelvos::sim {

namespace {

// Builds the expected root element name by upper-casing the first letter of the operation and
// appending "Request", so "manageInvoice" gives "ManageInvoiceRequest".
std::string requestRoot(const std::string &operation)
{
    std::string root = operation;
    root[0] = char(std::toupper(static_cast<unsigned char>(root[0])));
    return root + "Request";
}

// The (index, operation, data) triples of an upload or an annulment, in index order.
struct IndexedItem {
    // Parsed with atoi, so a missing or non-numeric index becomes 0 and sorts before every real
    // index.
    int index = 0;
    std::string operation, data;
};

// Reads the items in document order and then sorts them by index. stable_sort keeps document order
// among equal indexes, so the signature text built from them is the same on every run. Operation
// and data are taken as element text, without any decoding.
std::vector<IndexedItem> indexedItems(const NavParsedRequest &request, bool annulment)
{
    const char *list = annulment ? "annulmentOperations" : "invoiceOperations";
    const char *item = annulment ? "annulmentOperation" : "invoiceOperation";
    const char *data = annulment ? "invoiceAnnulment" : "invoiceData";
    std::vector<IndexedItem> items;
    for (const xmlNode *node : xmlChildren(xmlChild(request.root, kNavApiNs, list), kNavApiNs, item)) {
        items.push_back({std::atoi(xmlPath(node, {{kNavApiNs, "index"}}).c_str()),
                         xmlPath(node, {{kNavApiNs, annulment ? "annulmentOperation" : "invoiceOperation"}}),
                         xmlPath(node, {{kNavApiNs, data}})});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const IndexedItem &a, const IndexedItem &b) { return a.index < b.index; });
    return items;
}

}  // namespace

// Linear search over the configured users. The first user with a matching login wins, and null
// means there is no such user.
const NavUser *NavService::findUser(const std::string &login) const
{
    for (const NavUser &user : config_.users)
        if (user.login == login)
            return &user;
    return nullptr;
}

// Runs the checks in a fixed order and stops at the first one that fails, filling refusal with the
// error answer and returning false. True means every check passed. user is set at step 4 and keeps
// that value, possibly null, whatever a later step decides, so callers should use it only after
// true.
bool NavService::admit(const std::string &operation, const NavParsedRequest &request, const NavUser *&user,
                       NavAnswer &refusal)
{
    // Every refusal builds the error answer into refusal and returns false, so each failing check
    // is a single return statement.
    const auto refuse = [&](NavError error, const std::string &message, const std::vector<std::string> &details = {}) {
        refusal = errorAnswer(request, error, message, details);
        return false;
    };

    // 1. Well-formed, of the schema, and the request this operation takes.
    if (!request.doc)
        return refuse(NavError::InvalidRequest, "A kérés nem jól formált XML: " + request.parseError);
    if (!request.schemaErrors.empty())
        return refuse(NavError::SchemaViolation, "A kérés nem felel meg a sémának.", request.schemaErrors);
    if (!xmlIs(request.root, kNavApiNs, requestRoot(operation).c_str()))
        return refuse(NavError::InvalidRequest, "A(z) " + operation + " művelet kérésének gyökéreleme "
                                                    + requestRoot(operation) + ".");

    // 2. Versions, and a request id never seen before.
    if (request.requestVersion != "3.0")
        return refuse(NavError::InvalidRequestVersion, "Nem támogatott requestVersion: " + request.requestVersion);
    if (request.headerVersion != "1.0")
        return refuse(NavError::InvalidHeaderVersion, "Nem támogatott headerVersion: " + request.headerVersion);
    {
        // The id is recorded under mutex_ before the later checks run. A request refused for its
        // timestamp, user, signature or token has therefore still used up its id, and a retry
        // needs a new one.
        std::lock_guard lock(mutex_);
        if (!requestIds_.insert(request.requestId).second)
            return refuse(NavError::RequestIdNotUnique, "A kérésazonosító már szerepelt: " + request.requestId);
    }

    // 3. The timestamp is UTC and close to the service's own clock.
    const long long now = nowMillis();
    const std::optional<long long> sent = parseUtcTimestamp(request.timestamp);
    // An unparsable timestamp is refused here too. Example: a tolerance of 300 seconds lets the
    // sent time and the server time differ by up to 300000 ms in either direction.
    if (!sent || std::llabs(*sent - now) > (long long)config_.timestampToleranceSeconds * 1000)
        return refuse(NavError::InvalidTimestamp, "A kérés időbélyege (" + request.timestamp
                                                      + ") kívül esik a megengedett eltérésen; a szerver ideje: "
                                                      + utcTimestamp(now));

    // 4. The technical user: login, password hash and tax number.
    user = findUser(request.login);
    // The client sends a SHA-512 of the password, and sameSecret compares it with the hash of the
    // configured password. An unknown login, another hash type and a tax number of another user
    // all get the same refusal.
    const bool known = user && request.passwordCryptoType == "SHA-512"
                       && sameSecret(request.passwordHash, sha512Hex(user->password))
                       && request.taxNumber == user->taxNumber;
    if (!known)
        return refuse(NavError::InvalidSecurityUser, "Helytelen authentikációs adatok.");

    // 5. The request signature.
    if (!checkSignature(operation, request, *user))
        return refuse(NavError::InvalidRequestSignature, "Helytelen kérés aláírás.");

    // 6. Data requests spend an exchange token of this user.
    if ((operation == "manageInvoice" || operation == "manageAnnulment") && !useToken(request, *user))
        return refuse(NavError::InvalidExchangeToken, "Érvénytelen, lejárt vagy már felhasznált adatszolgáltatási token.");
    return true;
}

bool NavService::checkSignature(const std::string &operation, const NavParsedRequest &request,
                                const NavUser &user) const
{
    if (request.signatureCryptoType != "SHA3-512")
        return false;
    // The signed text is the request id, the 14 timestamp digits and the user's sign key. For
    // uploads and annulments, the SHA3-512 of each item's operation plus data is then appended in
    // index order.
    std::string signed_ = request.requestId + compactTimestamp(request.timestamp) + user.signKey;
    if (operation == "manageInvoice" || operation == "manageAnnulment") {
        for (const IndexedItem &item : indexedItems(request, operation == "manageAnnulment"))
            signed_ += sha3_512Hex(item.operation + item.data);
    }
    // sha3_512Hex yields upper-case hex and sameSecret compares bytes exactly, so a signature sent
    // in lower-case hex does not match.
    return sameSecret(request.requestSignature, sha3_512Hex(signed_));
}

bool NavService::useToken(const NavParsedRequest &request, const NavUser &user)
{
    const std::string token = xmlPath(request.root, {{kNavApiNs, "exchangeToken"}});
    // Lookup and marking happen under one lock, so two concurrent requests cannot both spend the
    // same token.
    std::lock_guard lock(mutex_);
    const auto found = tokens_.find(token);
    // A token is refused when it is unknown, already used, issued to another login, or past
    // validTo (compared in epoch milliseconds).
    if (found == tokens_.end() || found->second.used || found->second.login != user.login
        || found->second.validTo < nowMillis())
        return false;
    found->second.used = true;
    return true;
}

}  // namespace kelvos::sim
