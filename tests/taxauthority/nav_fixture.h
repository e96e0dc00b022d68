#pragma once
// Shared pieces of the Online Invoice tests: schema validation with libxml2,
// a private working folder, and a small invoice written into the ledger.

#include "data/sqlfunc.h"
#include "platform/paths.h"
#include "tools/sim/nav_schema_dir.h"

#include <QDir>
#include <QDirIterator>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <map>
#include <memory>
#include <string>

namespace kelvos::test {

inline QString navSchemaDir()
{
    return QString::fromStdString(sim::navSchemaDir());
}

inline bool navSchemasPresent()
{
    return sim::navSchemasPresent(sim::navSchemaDir());
}

// The one line a test skipped for want of the schemas says.
inline std::string navSchemasMissing()
{
    return sim::navSchemaMissingMessage(sim::navSchemaDir());
}

// The schema errors of a document ("" when it is valid).
inline std::string schemaErrors(const QString &xml, const char *xsdFile)
{
    static std::map<std::string, xmlSchemaPtr> schemas;
    xmlSchemaPtr &schema = schemas[xsdFile];
    if (!schema) {
        const std::string path = (navSchemaDir() + "/" + xsdFile).toStdString();
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.c_str());
        schema = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
        if (!schema)
            return "schema not loaded: " + path;
    }
    std::string errors;
    const QByteArray bytes = xml.toUtf8();
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "doc.xml", nullptr, XML_PARSE_NONET);
    if (!doc)
        return "not well-formed";
    xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
    // The error argument is const only in newer libxml2 versions.
    xmlStructuredErrorFunc collect = [](void *out, auto *e) { *static_cast<std::string *>(out) += e->message; };
    xmlSchemaSetValidStructuredErrors(valid, collect, &errors);
    xmlSchemaValidateDoc(valid, doc);
    xmlSchemaFreeValidCtxt(valid);
    xmlFreeDoc(doc);
    return errors;
}

// A working folder of the test's own, so the XML archive starts empty.
class PrivateHome {
public:
    PrivateHome() : previous_(homeDir()) { setHomeDir(dir_.path()); }
    ~PrivateHome() { setHomeDir(previous_); }
    QString path() const { return dir_.path(); }
    // Files below the working folder whose name contains the text.
    QStringList files(const QString &contains) const
    {
        QStringList found;
        QDirIterator it(dir_.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (QFileInfo(f).fileName().contains(contains))
                found << f.mid(dir_.path().size() + 1);
        }
        return found;
    }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// One line of a fixture invoice.
struct FixtureLine {
    double db, ft;
    int afa;
    const char *cikk, *me, *itj, *nature;
    int reference = 0;
};

// Writes an invoice header and its lines: issued 2024-03-10, fulfilled
// 2024-03-05, due 2024-03-18, to the customer given.
inline void insertInvoice(const std::string &number, const std::vector<FixtureLine> &lines,
                          const std::string &name = "A & B Kft.", const std::string &taxNumber = "12345678-2-02",
                          const std::string &tipus = "SZAMLA")
{
    const std::string q = sqlQuote(number);
    ASSERT_FALSE(SQL("INSERT INTO invoiceheaders SET sub_id=1, bizszam=" + q + ", tipus=" + sqlQuote(tipus)
                     + ", kelt='2024-03-10', telj='2024-03-05', fizhat='2024-03-18', fizmod='CSEKK', nev="
                     + sqlQuote(name) + ", adoszam=" + sqlQuote(taxNumber)
                     + ", HaveToUploadToNAV=1, finished=1, NavOriginalInvoiceNumber=500000")
                     .NETERR());
    int lineNumber = 0;
    for (const FixtureLine &l : lines)
        ASSERT_FALSE(SQL("INSERT INTO invoices SET sub_id=1, product_id=7, jel='S', biz=" + q + ", tipus="
                         + sqlQuote(tipus) + ", datum='2024-03-10', sztelj='2024-03-05', szhido='2024-03-18', "
                         "fizmod='CSEKK', db=" + NUMTEXT(l.db) + ", ft=" + NUMTEXT(l.ft) + ", afa="
                         + std::to_string(l.afa) + ", cikk=" + sqlQuote(l.cikk) + ", me=" + sqlQuote(l.me) + ", itj="
                         + sqlQuote(l.itj) + ", NavLineNatureIndicator=" + sqlQuote(l.nature) + ", nev="
                         + sqlQuote(name) + ", irsz='7700', varos='Mohács', kozterulet_neve='Kossuth', "
                         "kozterulet_tipusa='utca', hazszam='3', adoszam=" + sqlQuote(taxNumber)
                         + ", NavLineNumber=" + std::to_string(++lineNumber)
                         + ", NavLineNumberReference=" + std::to_string(l.reference))
                         .NETERR());
}

// Two lines at 27 %, one at 5 % and a discount line at 27 %.
inline std::vector<FixtureLine> mixedLines()
{
    return {{1, 1270, 27, "Alapcsomag", "db", "61.10", "SERVICE"},
            {2, 635, 27, "Internet <100M>", "hó", "61.10", "SERVICE"},
            {1, 210, 5, "Műsorújság", "db", "58.14", "PRODUCT"},
            {1, -127, 27, "Hűségkedvezmény", "db", "", "OTHER"}};
}

}  // namespace kelvos::test
