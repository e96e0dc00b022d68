// Reading an Online Invoice request: well-formedness, the schema, the header and user blocks.
#include "nav_detail.h"

namespace kelvos::sim {

// Parses the body and, when schemas are given, validates it against the API schema, then copies
// the header, user and software fields out as strings. A body that does not parse returns with
// only the body and the errors filled in.
NavParsedRequest parseNavRequest(std::string body, const NavSchemas *schemas)
{
    NavParsedRequest request;
    // Moving the body in first means the parser reads the request's own copy of the text.
    request.body = std::move(body);
    XmlCheck check = parseXml(request.body, schemas ? schemas->api : nullptr);
    request.parseError = check.parseError;
    request.schemaErrors = std::move(check.schemaErrors);
    if (!check.doc)
        return request;
    // Ownership passes from the check's unique pointer to a shared one with the same deleter, so
    // copies of the request share one tree.
    request.doc = std::shared_ptr<xmlDoc>(check.doc.release(), XmlDocFree());
    request.root = xmlDocGetRootElement(request.doc.get());

    // A missing header or user block leaves its fields empty, because the lookups accept a null
    // parent and then return an empty string.
    const xmlNode *header = xmlChild(request.root, kNavCommonNs, "header");
    request.requestId = xmlPath(header, {{kNavCommonNs, "requestId"}});
    request.timestamp = xmlPath(header, {{kNavCommonNs, "timestamp"}});
    request.requestVersion = xmlPath(header, {{kNavCommonNs, "requestVersion"}});
    request.headerVersion = xmlPath(header, {{kNavCommonNs, "headerVersion"}});

    const xmlNode *user = xmlChild(request.root, kNavCommonNs, "user");
    request.login = xmlPath(user, {{kNavCommonNs, "login"}});
    const xmlNode *passwordHash = xmlChild(user, kNavCommonNs, "passwordHash");
    request.passwordHash = xmlText(passwordHash);
    request.passwordCryptoType = xmlAttribute(passwordHash, "cryptoType");
    request.taxNumber = xmlPath(user, {{kNavCommonNs, "taxNumber"}});
    const xmlNode *signature = xmlChild(user, kNavCommonNs, "requestSignature");
    request.requestSignature = xmlText(signature);
    request.signatureCryptoType = xmlAttribute(signature, "cryptoType");

    const xmlNode *software = xmlChild(request.root, kNavApiNs, "software");
    // Each element child of software is kept as a name and text pair in document order; text and
    // comment nodes between them are skipped.
    for (xmlNode *n = software ? software->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            request.software.emplace_back(reinterpret_cast<const char *>(n->name), xmlText(n));

    // Without the schema at hand only the header's presence can be checked.
    request.echoHeader = request.schemaErrors.empty() && header && !request.requestId.empty()
                         && !request.timestamp.empty() && !request.requestVersion.empty();
    return request;
}

}  // namespace kelvos::sim
