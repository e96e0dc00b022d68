// The answer documents of the Online Invoice stand-in and its one table of error codes.
#include "nav_detail.h"

namespace kelvos::sim {

namespace {

// One row of the error table: the code text and the HTTP status the refusal goes out with.
struct ErrorEntry {
    NavError error;
    const char *code;
    int status;
};

// Every refusal the stand-in gives, with the HTTP status it goes out with.
const ErrorEntry kErrors[] = {
    {NavError::InvalidRequest, "INVALID_REQUEST", 400},
    {NavError::SchemaViolation, "SCHEMA_VIOLATION", 400},
    {NavError::InvalidRequestVersion, "INVALID_REQUEST_VERSION", 400},
    {NavError::InvalidHeaderVersion, "INVALID_HEADER_VERSION", 400},
    {NavError::RequestIdNotUnique, "REQUEST_ID_NOT_UNIQUE", 400},
    {NavError::InvalidTimestamp, "INVALID_TIMESTAMP", 400},
    {NavError::InvalidSecurityUser, "INVALID_SECURITY_USER", 400},
    {NavError::InvalidRequestSignature, "INVALID_REQUEST_SIGNATURE", 400},
    {NavError::InvalidExchangeToken, "INVALID_EXCHANGE_TOKEN", 400},
    {NavError::InvalidTransactionId, "INVALID_TRANSACTION_ID", 400},
    {NavError::OperationFailed, "OPERATION_FAILED", 500},
};

// A linear search of the table; an error missing from it falls back to the first row,
// INVALID_REQUEST with status 400.
const ErrorEntry &entry(NavError error)
{
    for (const ErrorEntry &e : kErrors)
        if (e.error == error)
            return e;
    return kErrors[0];
}

// At most `limit` characters (not bytes) of UTF-8 text; the schema limits texts by characters.
std::string clipped(std::string_view text, size_t limit)
{
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A byte of the form 10xxxxxx continues a character; any other byte starts one. When the
        // start of character limit+1 is reached, the text is cut just before it. For "ééé" with a
        // limit of 2, characters start at bytes 0, 2 and 4, so 4 bytes are kept. A limit of 0
        // gives an empty string.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == limit)
            return std::string(text.substr(0, i));
    }
    return std::string(text);
}

std::string notBlank(std::string_view text, size_t limit)
{
    std::string s = clipped(text, limit);
    // An empty or whitespace-only text becomes "-", so message elements never go out empty.
    return s.find_first_not_of(" \t\r\n") == std::string::npos ? "-" : s;
}

// The software block used whenever the request's own block cannot be echoed.
const std::pair<const char *, const char *> kOwnSoftware[] = {
    {"softwareId", "HU12345676KELVOSIM"},
    {"softwareName", "kelvos-sim"},
    {"softwareOperation", "ONLINE_SERVICE"},
    {"softwareMainVersion", "3.0"},
    {"softwareDevName", "Kelvos"},
    {"softwareDevContact", "fejlesztes@kelvos.test"},
};

std::string softwareBlock(const NavParsedRequest &request)
{
    std::string xml = "<software>";
    // The request's software elements are echoed only when its header may be echoed and it sent
    // any.
    if (request.echoHeader && !request.software.empty()) {
        for (const auto &[name, value] : request.software)
            xml += xmlElement(name, value);
    } else {
        for (const auto &[name, value] : kOwnSoftware)
            xml += xmlElement(name, value);
    }
    return xml + "</software>";
}

std::string headerBlock(const NavParsedRequest &request)
{
    std::string xml = "<common:header>";
    if (request.echoHeader) {
        xml += "<common:requestId>" + markupEscape(request.requestId) + "</common:requestId>"
               + "<common:timestamp>" + markupEscape(request.timestamp) + "</common:timestamp>"
               + "<common:requestVersion>" + markupEscape(request.requestVersion) + "</common:requestVersion>";
        // headerVersion is echoed only when the request carried one.
        if (!request.headerVersion.empty())
            xml += "<common:headerVersion>" + markupEscape(request.headerVersion) + "</common:headerVersion>";
    } else {
        // Nothing of the request can be trusted: the answer gets a header of its own.
        xml += "<common:requestId>SIM" + randomUpperAlnum(20) + "</common:requestId><common:timestamp>"
               + utcTimestamp(nowMillis())
               + "</common:timestamp><common:requestVersion>3.0</common:requestVersion>"
                 "<common:headerVersion>1.0</common:headerVersion>";
    }
    return xml + "</common:header>";
}

std::string document(const NavParsedRequest &request, std::string_view rootName, std::string_view result,
                     std::string_view body)
{
    // The root element declares the API, common and base namespaces, then holds the header,
    // result, software and body in that order.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + std::string(rootName) + " xmlns=\""
           + kNavApiNs + "\" xmlns:common=\"" + kNavCommonNs + "\" xmlns:base=\"" + kNavBaseNs + "\">"
           + headerBlock(request) + "<common:result>" + std::string(result) + "</common:result>"
           + softwareBlock(request) + std::string(body) + "</" + std::string(rootName) + ">";
}

}  // namespace

const char *navErrorCode(NavError error)
{
    return entry(error).code;
}

std::string xmlElement(std::string_view name, std::string_view value)
{
    return "<" + std::string(name) + ">" + markupEscape(value) + "</" + std::string(name) + ">";
}

std::string technicalMessage(std::string_view errorCode, std::string_view message)
{
    return "<technicalValidationMessages><common:validationResultCode>ERROR</common:validationResultCode>"
           "<common:validationErrorCode>" + markupEscape(clipped(errorCode, 100)) + "</common:validationErrorCode>"
           "<common:message>" + markupEscape(notBlank(message, 1024)) + "</common:message></technicalValidationMessages>";
}

NavAnswer okAnswer(const NavParsedRequest &request, std::string_view rootName, std::string_view body)
{
    // Every successful answer goes out with HTTP status 200 and funcCode OK.
    return {200, document(request, rootName, "<common:funcCode>OK</common:funcCode>", body)};
}

NavAnswer errorAnswer(const NavParsedRequest &request, NavError error, std::string_view message,
                      const std::vector<std::string> &technical)
{
    const ErrorEntry &e = entry(error);
    const std::string result = std::string("<common:funcCode>ERROR</common:funcCode><common:errorCode>") + e.code
                               + "</common:errorCode><common:message>" + markupEscape(notBlank(message, 1024))
                               + "</common:message>";
    std::string details;
    // Each technical text becomes a technicalValidationMessages element of its own, all carrying
    // the refusal's error code.
    for (const std::string &text : technical)
        details += technicalMessage(e.code, text);
    // The status comes from the table: 500 for OPERATION_FAILED, 400 for every other code.
    return {e.status, document(request, "GeneralErrorResponse", result, details)};
}

}  // namespace kelvos::sim
