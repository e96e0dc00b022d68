// The invoice data document of one invoice, built from its ledger lines.
#include "taxauthority/invoicedata.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "taxauthority/navframe.h"
#include "taxauthority/navlog.h"

#include <QRegularExpression>

namespace kelvos {

namespace {

QString element(const QString &name, const QString &text)
{
    // The text is inserted as it is, without escaping. escaped() is the variant that first runs
    // the value through DEMARKV3.
    return "<" + name + ">" + text + "</" + name + ">";
}

QString escaped(const QString &name, const Value &value)
{
    return element(name, DEMARKV3(value));
}

// A column as trimmed text, numbers in their decimal form.
QString text(const Row &row, const char *column)
{
    const Value v = row.FIELDGET(column);
    // A NULL column gives "". Every other value is converted to text by ANY2STR.
    return v.isNil() ? QString() : QString::fromStdString(ANY2STR(v));
}

// A stored date as YYYY-MM-DD, "" when the column is empty.
QString dateOf(const Row &row, const char *column)
{
    const Value v = row.FIELDGET(column);
    // A date value counts as empty when it is invalid; any other value counts as empty when its
    // trimmed text is empty. Both cases return "", so callers can fall back to another column.
    if (v.isDate() ? !v.date().isValid() : v.trimmed().empty())
        return {};
    return NAVDATEFORMATV3(v);
}

// A stored tax number that begins in the form "12345678-1-12"; only such a
// number is split into its parts (they go into the document unescaped).
bool isTaxNumber(const QString &number)
{
    // The pattern is anchored only at the start. "12345678-1-12 extra" still matches, and
    // taxNumberParts then reads only its first 13 characters.
    static const QRegularExpression form(QStringLiteral("^[0-9]{8}-[0-9]-[0-9]{2}"));
    return form.match(number).hasMatch();
}

// "12345678-1-12" as base:taxpayerId, base:vatCode, base:countyCode.
QString taxNumberParts(const QString &number)
{
    // The offsets are fixed. "12345678-1-12" gives taxpayerId 12345678 (positions 0-7), vatCode 1
    // (position 9) and countyCode 12 (positions 11-12); the dashes at positions 8 and 10 are
    // skipped.
    return element("base:taxpayerId", number.mid(0, 8)) + element("base:vatCode", number.mid(9, 1))
           + element("base:countyCode", number.mid(11, 2));
}

QString supplierInfo()
{
    // The supplier block comes from the global settings in G, not from the ledger, so it is the
    // same on every invoice. Each value is escaped.
    QString x = "<supplierInfo><supplierTaxNumber>";
    x += escaped("base:taxpayerId", G.CNAVXMLTAXPAYERID) + escaped("base:vatCode", G.CNAVXMLVATCODE)
         + escaped("base:countyCode", G.CNAVXMLCOUNTYCODE);
    x += "</supplierTaxNumber>" + escaped("supplierName", G.CNAVXMLSUPPLIERNAME);
    x += "<supplierAddress><base:detailedAddress>";
    x += escaped("base:countryCode", G.CNAVXMLCOUNTRYCODE) + escaped("base:postalCode", G.CNAVXMLPOSTALCODE)
         + escaped("base:city", G.CNAVXMLCITY) + escaped("base:streetName", G.CNAVXMLSTREETNAME)
         + escaped("base:publicPlaceCategory", G.CNAVXMLPUBLICPLACECATEGORY) + escaped("base:number", G.CNAVXMLNUMBER);
    x += "</base:detailedAddress></supplierAddress>";
    x += escaped("supplierBankAccountNumber", G.CNAVXMLSUPPLIERBANKACCOUNTNUMBER);
    return x + "</supplierInfo>";
}

QString customerInfo(const Row &first, const QString &invoiceNumber)
{
    const QString taxNumber = text(first, "adoszam");
    // With no tax number the customer is a private person, and the document then carries neither a
    // name nor an address for the customer.
    if (taxNumber.isEmpty())
        return "<customerInfo><customerVatStatus>PRIVATE_PERSON</customerVatStatus></customerInfo>";
    QString x = "<customerInfo><customerVatStatus>DOMESTIC</customerVatStatus>";
    // If the number is not in the expected form, the customer stays DOMESTIC with a name and
    // address but has no customerVatData.
    if (isTaxNumber(taxNumber)) {
        x += "<customerVatData><customerTaxNumber>" + taxNumberParts(taxNumber);
        const QString member = text(first, "groupMemberTaxNumber");
        // A group member number is written only when it has the expected form. A malformed number
        // of 13 or more characters is logged. A shorter one, including an empty one, is skipped
        // without a log entry.
        if (isTaxNumber(member))
            x += "<groupMemberTaxNumber>" + taxNumberParts(member) + "</groupMemberTaxNumber>";
        else if (member.size() >= 13)
            NAVWARNINGLOGV3("XmlInvoiceWithDiscountV3(" + invoiceNumber + "); hibás csoporttag adószám: " + member);
        x += "</customerTaxNumber></customerVatData>";
    } else {
        // The authority refuses an empty customerVatData: the number is left out and the case logged.
        NAVWARNINGLOGV3("XmlInvoiceWithDiscountV3(" + invoiceNumber + "); hiányos vagy hibás vevő adószám: "
                        + taxNumber);
    }
    // The second name line is joined with "; ". For example, "A" and "B" give "A; B". An empty
    // nev1 adds nothing.
    QString name = text(first, "nev");
    if (!text(first, "nev1").isEmpty())
        name += "; " + text(first, "nev1");
    x += escaped("customerName", name);
    // The customer's country code is always HU; it is not read from the row.
    x += "<customerAddress><base:detailedAddress>" + element("base:countryCode", "HU");
    x += escaped("base:postalCode", text(first, "irsz")) + escaped("base:city", text(first, "varos"))
         + escaped("base:streetName", text(first, "kozterulet_neve"))
         + escaped("base:publicPlaceCategory", text(first, "kozterulet_tipusa"))
         + escaped("base:number", text(first, "hazszam"));
    return x + "</base:detailedAddress></customerAddress></customerInfo>";
}

QString invoiceDetail(const Row &first)
{
    // The delivery date is taken from sztelj and falls back to datum when sztelj is empty.
    QString delivery = dateOf(first, "sztelj");
    if (delivery.isEmpty())
        delivery = dateOf(first, "datum");
    // Several values are fixed: category NORMAL, currency HUF at rate 1, and appearance PAPER.
    // Only the payment method comes from the row, mapped through NAVFIZMODV3.
    QString x = "<invoiceDetail>" + element("invoiceCategory", "NORMAL") + element("invoiceDeliveryDate", delivery)
                + element("currencyCode", "HUF") + element("exchangeRate", "1")
                + element("paymentMethod", NAVFIZMODV3(text(first, "fizmod")));
    const QString due = dateOf(first, "szhido");
    // paymentDate is written only when szhido holds a date.
    if (!due.isEmpty())
        x += element("paymentDate", due);
    return x + element("invoiceAppearance", "PAPER") + "</invoiceDetail>";
}

QString invoiceReference(const Row &first)
{
    // Only a row with jel "S" and tipus "JOVAIR" refers to an original invoice.
    // modifyWithoutMaster is true only when the column's text is exactly "1", and the modification
    // index is always 1.
    if (text(first, "jel") != "S" || text(first, "tipus") != "JOVAIR")
        return {};
    return "<invoiceReference>" + element("originalInvoiceNumber", text(first, "NavOriginalInvoiceNumber"))
           + element("modifyWithoutMaster", text(first, "NavModifyWithoutMaster") == "1" ? "true" : "false")
           + element("modificationIndex", "1") + "</invoiceReference>";
}

QString amountPair(const QString &name, double value)
{
    // The currency is always HUF at rate 1, so the HUF twin repeats the same amount.
    return element(name, navAmount(value)) + element(name + "HUF", navAmount(value));
}

// The invoice totals add up the per-rate values exactly as the sum statement rounded them, so the
// totals equal the sum of the rate blocks. VAT is gross minus net. For example, gross 1270 at rate
// 27 gives net 1000.00 and VAT 270.00.
QString invoiceSummary(Result &sums)
{
    double net = 0, vat = 0, gross = 0;
    QString x = "<invoiceSummary><summaryNormal>";
    for (long i = 1; i <= sums.LASTREC(); ++i) {
        const Row r = sums.GETROW(i);
        const double b = r.num("brutto"), t = r.num("netto");
        // afa is a percentage, while vatPercentage is a fraction. For example, 27 becomes "0.27".
        x += "<summaryByVatRate>" + element("vatRate", element("vatPercentage", navAmount(r.num("afa") / 100)));
        x += element("vatRateNetData", amountPair("vatRateNetAmount", t));
        x += element("vatRateVatData", amountPair("vatRateVatAmount", b - t));
        x += element("vatRateGrossData", amountPair("vatRateGrossAmount", b));
        x += "</summaryByVatRate>";
        net += t;
        vat += b - t;
        gross += b;
    }
    x += amountPair("invoiceNetAmount", net) + amountPair("invoiceVatAmount", vat) + "</summaryNormal>";
    x += element("summaryGrossData", amountPair("invoiceGrossAmount", gross));
    return x + "</invoiceSummary>";
}

std::string whereInvoice(const std::string &number, const char *alias)
{
    // The alias ("i." or "") lets one condition serve both the joined line statement and the
    // unjoined sum statement. jel is always "S", and the number is passed through sqlQuote.
    return std::string("WHERE ") + alias + "jel=" + sqlQuote("S") + " AND " + alias + "biz=" + sqlQuote(number) + " ";
}

}  // namespace

// Writes one line element per row, in the statement's order. Each row's amounts are derived from
// its gross value, ertek (db*ft).
QString XMLINVOICELINESV3(Result &lines)
{
    QString x;
    for (long i = 1; i <= lines.LASTREC(); ++i) {
        const Row r = lines.GETROW(i);
        const double q = r.num("db"), g = r.num("ertek"), rate = r.num("afa") / 100;
        // Prices are gross. Net is gross / (1 + rate), VAT is the remainder, and the unit price is
        // net per piece, or 0 when the quantity is 0. For example, db 2, ft 635 and afa 27 give
        // ertek 1270, n 1000, v 270 and u 500.
        const double n = g / (1 + rate), v = g - n, u = q != 0 ? n / q : 0;
        x += "<line>" + element("lineNumber", text(r, "NavLineNumber"));
        const long reference = long(r.num("NavLineNumberReference"));
        // A positive reference adds a modification reference with operation CREATE. A zero or
        // missing reference leaves it out.
        if (reference > 0)
            x += "<lineModificationReference>" + element("lineNumberReference", QString::number(reference))
                 + element("lineOperation", "CREATE") + "</lineModificationReference>";
        QString codes;
        // product_id and itj each become an OWN product code when they are not empty. productCodes
        // is left out when both are empty.
        for (const QString &code : {text(r, "product_id"), text(r, "itj")})
            if (!code.isEmpty())
                codes += "<productCode>" + element("productCodeCategory", "OWN")
                         + escaped("productCodeOwnValue", code) + "</productCode>";
        if (!codes.isEmpty())
            x += element("productCodes", codes);
        x += element("lineExpressionIndicator", "true");
        if (!text(r, "NavLineNatureIndicator").isEmpty())
            x += escaped("lineNatureIndicator", text(r, "NavLineNatureIndicator"));
        x += escaped("lineDescription", text(r, "cikk"));
        // The unit goes through NAVMEV3, so an unlisted unit is sent as PIECE.
        x += element("quantity", QString::fromStdString(NUMTEXT(q))) + element("unitOfMeasure", NAVMEV3(text(r, "me")));
        x += element("unitPrice", navAmount(u));
        x += "<lineAmountsNormal>" + element("lineNetAmountData", amountPair("lineNetAmount", n))
             + element("lineVatRate", element("vatPercentage", navAmount(rate)))
             + element("lineVatData", amountPair("lineVatAmount", v))
             + element("lineGrossAmountData", amountPair("lineGrossAmountNormal", g)) + "</lineAmountsNormal>";
        x += "</line>";
    }
    return x;
}

// First the lines and the per-rate sums are read. Then the header, the lines and the summary are
// assembled, and the document is logged. The customer, dates and reference are taken from the
// first line row only.
QString XMLINVOICEWITHDISCOUNTV3(const Value &invoiceNumber, const QString &operation)
{
    const std::string number = ANY2STR(invoiceNumber);
    const QString n = QString::fromStdString(number);
    // Every failure is logged with the number and the operation and returns "".
    auto failed = [&](const std::string &error) {
        NAVLOGV3("* * * ERROR * * * TRY-CACHE ERROR - XmlInvoiceWithDiscountV3(" + n + ", " + operation + ");");
        NAVSTEPERROR("TRY-CACHE ERROR: XmlInvoiceWithDiscountV3(" + n + ", " + operation + ")",
                     QString::fromStdString(error), QStringLiteral("SQL"));
        return QString();
    };
    // The LEFT JOIN keeps lines that have no header row. For such lines the header columns are
    // NULL: kelt then falls back to datum, and the group member number is skipped. Ordering by
    // NavLineNumber gives the lines in document order.
    Result lines = SQL("SELECT i.id AS InvoiceId, i.sub_id, i.provlocation_id, i.biz, i.datum, i.cikk, "
                       "i.product_id product_id, i.db, i.ft, i.afa, i.itj, i.me, i.tipus, i.jel, i.sztelj, i.szhido, "
                       "i.fizmod, i.nev, i.nev1, i.irsz, i.varos, i.kozterulet_neve, i.kozterulet_tipusa, i.hazszam, "
                       "i.adoszam, i.NavLineNumber, i.NavLineNumberReference, i.NavLineNatureIndicator, "
                       "i.db*i.ft AS ertek, ih.kelt, ih.NavOriginalInvoiceNumber, ih.NavModifyWithoutMaster, "
                       "ih.groupMemberTaxNumber, ih.communityVatNumber, ih.NavInvoiceAppearance, "
                       "ih.NavElectronicInvoiceHash "
                       "FROM invoices i LEFT JOIN invoiceheaders ih ON ih.bizszam = i.biz "
                       + whereInvoice(number, "i.") + "ORDER BY i.NavLineNumber ASC ");
    if (lines.NETERR())
        return failed(lines.errorText());
    if (lines.LASTREC() == 0)
        return failed("nincs számlasor");
    // Gross and net are rounded per VAT rate, and each rate group becomes one summaryByVatRate
    // block.
    Result sums = SQL("SELECT afa, ROUND(sum(db*ft),2) as brutto, ROUND(sum(db*ft)/(1+(afa/100)),2) as netto "
                      "FROM invoices "
                      + whereInvoice(number, "") + "GROUP BY afa ");
    if (sums.NETERR())
        return failed(sums.errorText());

    const Row first = lines.GETROW(1);
    // The invoice's own issue date, as printed on it.
    QString issued = dateOf(first, "kelt");
    // An empty kelt, for example when there is no header row, falls back to datum.
    if (issued.isEmpty())
        issued = dateOf(first, "datum");

    QString x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    x += QStringLiteral("<InvoiceData xmlns=\"%1\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                        "xsi:schemaLocation=\"%1 invoiceData.xsd\" xmlns:common=\"%2\" xmlns:base=\"%3\">")
             .arg(NAV_NS_DATA, NAV_NS_COMMON, NAV_NS_BASE);
    x += element("invoiceNumber", n) + element("invoiceIssueDate", issued) + element("completenessIndicator", "false");
    x += "<invoiceMain><invoice>" + invoiceReference(first);
    x += "<invoiceHead>" + supplierInfo() + customerInfo(first, n) + invoiceDetail(first) + "</invoiceHead>";
    x += "<invoiceLines>" + element("mergedItemIndicator", "false") + XMLINVOICELINESV3(lines) + "</invoiceLines>";
    x += invoiceSummary(sums);
    x += "</invoice></invoiceMain></InvoiceData>";
    // A copy of the document is logged under a time-stamped file name in the ManageInvoice log
    // before it is returned.
    XMLLOGV3(navFileStamp() + "_ManageInvoiceRequest_" + n + "_InvoiceData.xml", x,
             "ManageInvoice");
    return x;
}

}  // namespace kelvos
