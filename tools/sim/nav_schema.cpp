// The published schemas and the documents of the Online Invoice stand-in, on libxml2.
#include "nav_detail.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace kelvos::sim {

namespace {

// libxml2 messages end with a line break; answers carry them as one line.
std::string oneLine(const char *text)
{
    // Trailing line breaks and spaces are dropped first, then inner breaks turn into spaces: "bad
    // tag\nat end\n" becomes "bad tag at end".
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    for (char &c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    return s;
}

#if LIBXML_VERSION >= 21200
// The type of the callback's error parameter depends on the libxml2 version, hence the two
// signatures around one body.
void collectError(void *sink, const xmlError *error)
#else
void collectError(void *sink, xmlErrorPtr error)
#endif
{
    // Only errors and fatal errors are kept; warnings are dropped. The sink must be a
    // std::vector<std::string>, and each message is appended with its line when that is known.
    if (error && error->level >= XML_ERR_ERROR) {
        std::string text = oneLine(error->message);
        if (error->line > 0)
            text += " (line " + std::to_string(error->line) + ")";
        static_cast<std::vector<std::string> *>(sink)->push_back(text);
    }
}

// Returns the parsed schema or null. On failure, problem names the file and the first collected
// error; on success it is left untouched.
xmlSchemaPtr parseSchema(const std::filesystem::path &file, std::string &problem)
{
    std::vector<std::string> errors;
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(file.string().c_str());
    if (!parser) {
        problem = "cannot read " + file.string();
        return nullptr;
    }
    xmlSchemaSetParserStructuredErrors(parser, collectError, &errors);
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (!schema)
        problem = file.string() + ": " + (errors.empty() ? "not a schema" : errors.front());
    return schema;
}

bool nameIs(const xmlNode *node, const char *ns, const char *name)
{
    // An element without a namespace never matches, even when its local name does.
    return node && node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name)
           && node->ns && xmlStrEqual(node->ns->href, BAD_CAST ns);
}

// Searches depth first in document order. The subtree of a match is searched too, so nested
// matches are all collected unless firstOnly stops the walk at the first one.
void collectDescendants(const xmlNode *parent, const char *ns, const char *name, std::vector<xmlNode *> &found,
                        bool firstOnly)
{
    for (xmlNode *n = parent ? parent->children : nullptr; n; n = n->next) {
        if (nameIs(n, ns, name)) {
            found.push_back(n);
            if (firstOnly)
                return;
        }
        collectDescendants(n, ns, name, found, firstOnly);
        if (firstOnly && !found.empty())
            return;
    }
}

}  // namespace

NavSchemas::~NavSchemas()
{
    // Each schema is freed only if it was loaded, so a partly loaded set is cleaned up as well.
    for (xmlSchemaPtr s : {api, data, annul})
        if (s)
            xmlSchemaFree(s);
}

std::shared_ptr<const NavSchemas> loadNavSchemas(const std::string &dir, std::string &problem)
{
    // Loaded sets are cached per folder string for the life of the process and shared between
    // callers; the mutex serialises both lookup and loading.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const NavSchemas>> loaded;
    std::lock_guard lock(mutex);
    xmlInitParser();
    // Only successes are cached, so a folder that failed is tried again on the next call.
    if (const auto found = loaded.find(dir); found != loaded.end())
        return found->second;

    const std::filesystem::path folder(dir);
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_directory(folder, ec)) {
        problem = "no schema folder " + dir;
        return nullptr;
    }
    auto schemas = std::make_shared<NavSchemas>();
    schemas->dir = dir;
    // Each schema is parsed only when the one before it succeeded, so problem holds the message of
    // the first failure. A null annul therefore means one of the three failed, and the partial set
    // is freed when schemas goes out of scope.
    schemas->api = parseSchema(folder / "invoiceApi.xsd", problem);
    if (schemas->api)
        schemas->data = parseSchema(folder / "invoiceData.xsd", problem);
    if (schemas->data)
        schemas->annul = parseSchema(folder / "invoiceAnnulment.xsd", problem);
    if (!schemas->annul)
        return nullptr;
    loaded[dir] = schemas;
    return schemas;
}

// Always returns the parse outcome; validation runs only when the text parsed and a schema is
// given.
XmlCheck parseXml(std::string_view text, xmlSchemaPtr schema)
{
    XmlCheck check;
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (!parser) {
        check.parseError = "out of memory";
        return check;
    }
    // No network, no external DTD, no entity substitution: the text is outside input.
    check.doc.reset(xmlCtxtReadMemory(parser, text.data(), int(text.size()), "request.xml", "UTF-8",
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // With printing suppressed by the flags, the message is taken from the context's last error,
    // read before the context is freed.
    if (!check.doc) {
        const xmlError *error = xmlCtxtGetLastError(parser);
        check.parseError = error ? oneLine(error->message) + " (line " + std::to_string(error->line) + ")"
                                 : "not well-formed XML";
    }
    xmlFreeParserCtxt(parser);
    if (!check.doc || !schema)
        return check;

    xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
    if (!validator) {
        check.schemaErrors.push_back("out of memory");
        return check;
    }
    xmlSchemaSetValidStructuredErrors(validator, collectError, &check.schemaErrors);
    const int result = xmlSchemaValidateDoc(validator, check.doc.get());
    xmlSchemaFreeValidCtxt(validator);
    // A failed validation that reported no message still gets one, so callers can treat an empty
    // error list as a pass.
    if (result != 0 && check.schemaErrors.empty())
        check.schemaErrors.push_back("the document does not match the schema");
    return check;
}

bool xmlIs(const xmlNode *node, const char *ns, const char *name)
{
    return nameIs(node, ns, name);
}

// Looks only at direct children and returns the first match, or null for a null parent or no
// match.
xmlNode *xmlChild(const xmlNode *parent, const char *ns, const char *name)
{
    for (xmlNode *n = parent ? parent->children : nullptr; n; n = n->next)
        if (nameIs(n, ns, name))
            return n;
    return nullptr;
}

// Collects every direct child that matches, in document order.
std::vector<xmlNode *> xmlChildren(const xmlNode *parent, const char *ns, const char *name)
{
    std::vector<xmlNode *> found;
    for (xmlNode *n = parent ? parent->children : nullptr; n; n = n->next)
        if (nameIs(n, ns, name))
            found.push_back(n);
    return found;
}

xmlNode *xmlDescendant(const xmlNode *parent, const char *ns, const char *name)
{
    std::vector<xmlNode *> found;
    collectDescendants(parent, ns, name, found, true);
    return found.empty() ? nullptr : found.front();
}

std::vector<xmlNode *> xmlDescendants(const xmlNode *parent, const char *ns, const char *name)
{
    std::vector<xmlNode *> found;
    collectDescendants(parent, ns, name, found, false);
    return found;
}

std::string xmlText(const xmlNode *node)
{
    if (!node)
        return {};
    // The content is the text of all descendants joined together, so an element with child
    // elements yields their combined text.
    xmlChar *content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char *>(content) : "";
    xmlFree(content);
    return text;
}

std::string xmlAttribute(const xmlNode *node, const char *name)
{
    if (!node)
        return {};
    xmlChar *value = xmlGetProp(node, BAD_CAST name);
    std::string text = value ? reinterpret_cast<const char *>(value) : "";
    xmlFree(value);
    return text;
}

// Each step takes the first matching child of the node before it. A missing step makes every later
// one null, so the result is empty; for example, header then requestId with no header gives "".
std::string xmlPath(const xmlNode *node, std::initializer_list<std::pair<const char *, const char *>> steps)
{
    const xmlNode *at = node;
    for (const auto &[ns, name] : steps)
        at = xmlChild(at, ns, name);
    return xmlText(at);
}

}  // namespace kelvos::sim
