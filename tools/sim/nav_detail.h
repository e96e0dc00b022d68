#pragma once
// The pieces the Online Invoice stand-in is made of: its own small crypto and
// time helpers (OpenSSL), the schemas and documents (libxml2), the parsed
// request and the answer documents. Only the nav*.cpp files include this.

#include "form.h"

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvos::sim {

inline constexpr const char *kNavApiNs = "http://schemas.nav.gov.hu/OSA/3.0/api";
inline constexpr const char *kNavCommonNs = "http://schemas.nav.gov.hu/NTCA/1.0/common";
inline constexpr const char *kNavDataNs = "http://schemas.nav.gov.hu/OSA/3.0/data";
inline constexpr const char *kNavBaseNs = "http://schemas.nav.gov.hu/OSA/3.0/base";
inline constexpr const char *kNavAnnulNs = "http://schemas.nav.gov.hu/OSA/3.0/annul";

// --- crypto and time (nav_crypto.cpp) ---

std::string sha512Hex(std::string_view text);    // 128 upper-case hex digits
std::string sha3_512Hex(std::string_view text);  // 128 upper-case hex digits
std::string base64Encode(std::string_view bytes);
// Standard base64; blanks and line breaks are skipped. Empty when the text is not base64.
std::optional<std::string> base64Decode(std::string_view text);
// AES-128-ECB with PKCS#7 padding under a 16-byte key; empty when the key is not 16 bytes.
std::string aes128EcbEncrypt(std::string_view plain, std::string_view key);
// Comparison whose time does not depend on where the texts differ.
bool sameSecret(std::string_view a, std::string_view b);

long long nowMillis();
// "YYYY-MM-DDThh:mm:ss.sssZ" of a moment in milliseconds since the epoch.
std::string utcTimestamp(long long millis);
// Milliseconds since the epoch of "YYYY-MM-DDThh:mm:ss(.s{1,3})?Z"; nothing when malformed.
std::optional<long long> parseUtcTimestamp(std::string_view text);
// The 14 digits yyyyMMddHHmmss of such a timestamp, as written in it.
std::string compactTimestamp(std::string_view timestamp);
// n characters of A-Z and 0-9 from the system's random source.
std::string randomUpperAlnum(int n);
// A fresh exchange token: 36 characters in five dash-separated groups.
std::string newExchangeToken();

// --- documents and schemas (nav_schema.cpp) ---

struct XmlDocFree {
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

struct NavSchemas {
    std::string dir;
    xmlSchemaPtr api = nullptr;    // invoiceApi.xsd: requests and answers
    xmlSchemaPtr data = nullptr;   // invoiceData.xsd: the invoice documents
    xmlSchemaPtr annul = nullptr;  // invoiceAnnulment.xsd: the annulment documents
    ~NavSchemas();
};

// The three schemas of a folder, parsed once per process; null when the folder
// or one of its schemas is missing or unreadable (the reason in `problem`).
std::shared_ptr<const NavSchemas> loadNavSchemas(const std::string &dir, std::string &problem);

struct XmlCheck {
    XmlDocPtr doc;                  // null when the text is not well-formed
    std::string parseError;         // why it is not well-formed
    std::vector<std::string> schemaErrors;  // empty when valid (or when no schema was given)
};
// Parses without network access or entity expansion, then validates when a schema is given.
XmlCheck parseXml(std::string_view text, xmlSchemaPtr schema);

// Navigation by namespace and local name.
xmlNode *xmlChild(const xmlNode *parent, const char *ns, const char *name);
std::vector<xmlNode *> xmlChildren(const xmlNode *parent, const char *ns, const char *name);
xmlNode *xmlDescendant(const xmlNode *parent, const char *ns, const char *name);
std::vector<xmlNode *> xmlDescendants(const xmlNode *parent, const char *ns, const char *name);
bool xmlIs(const xmlNode *node, const char *ns, const char *name);
std::string xmlText(const xmlNode *node);  // "" for null
std::string xmlAttribute(const xmlNode *node, const char *name);
// Text of parent/child/child... ("" when a step is missing).
std::string xmlPath(const xmlNode *node, std::initializer_list<std::pair<const char *, const char *>> steps);

// --- the request and the answer (nav_request.cpp, nav_answers.cpp) ---

struct NavParsedRequest {
    std::string body;
    std::shared_ptr<xmlDoc> doc;
    xmlNode *root = nullptr;
    std::string requestId, timestamp, requestVersion, headerVersion;
    std::string login, passwordHash, passwordCryptoType, taxNumber, requestSignature, signatureCryptoType;
    std::vector<std::pair<std::string, std::string>> software;  // the software block, element by element
    std::vector<std::string> schemaErrors;
    std::string parseError;
    bool echoHeader = false;  // the header may be echoed in the answer (the request passed the schema)
};
NavParsedRequest parseNavRequest(std::string body, const NavSchemas *schemas);

enum class NavError {
    InvalidRequest,
    SchemaViolation,
    InvalidRequestVersion,
    InvalidHeaderVersion,
    RequestIdNotUnique,
    InvalidTimestamp,
    InvalidSecurityUser,
    InvalidRequestSignature,
    InvalidExchangeToken,
    InvalidTransactionId,
    OperationFailed,
};
const char *navErrorCode(NavError error);

struct NavAnswer {
    int status = 200;
    std::string body;
    bool ok() const { return status == 200; }
};

// Element text: <name>escaped value</name>.
std::string xmlElement(std::string_view name, std::string_view value);

// An answer of funcCode OK under `rootName` with the operation's own elements.
NavAnswer okAnswer(const NavParsedRequest &request, std::string_view rootName, std::string_view body);
// A GeneralErrorResponse; schema errors of the request go into technicalValidationMessages.
NavAnswer errorAnswer(const NavParsedRequest &request, NavError error, std::string_view message,
                      const std::vector<std::string> &technical = {});
// "<technicalValidationMessages>" of one technical error.
std::string technicalMessage(std::string_view errorCode, std::string_view message);

}  // namespace kelvos::sim
