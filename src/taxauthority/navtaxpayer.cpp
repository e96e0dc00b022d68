// The taxpayer query: name, address and tax number parts of a tax number.
#include "data/globals.h"
#include "platform/ui.h"
#include "taxauthority/navapi.h"
#include "taxauthority/navframe.h"
#include "taxauthority/navlog.h"
#include "taxauthority/navoperations.h"

#include <QRegularExpression>

namespace kelvos {

// Returns an empty list when the trimmed input is shorter than eight characters or its first eight
// are not all digits. Otherwise it returns a list of TaxpayerFieldCount strings, which stay empty
// when the server gives no answer.
QStringList QUERYTAXPAYERREQUESTV3(const QString &taxNumber)
{
    const QString trimmed = taxNumber.trimmed();
    if (trimmed.size() < 8)
        return {};
    // Only the first eight characters are queried. For example, "12345678-2-41" gives the id
    // "12345678", and the rest of the tax number is neither checked nor sent.
    const QString id = trimmed.left(8);
    // The id names files and travels in the request: only digits are sent.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{8}$"));
    if (!digits.match(id).hasMatch()) {
        NAVERRORLOGV3("QueryTaxpayerRequestV3(" + id + "); Hibás adószám, nincs elküldve NAV-nak!");
        return {};
    }
    const QString context = "QueryTaxpayerRequestV3(" + id + ")";
    ui::WAITON(context);

    // The list is sized up front so callers can index any field by position even when the post
    // fails and the early return below hands it back unfilled.
    QStringList answer(TaxpayerFieldCount);
    const QString request = navRequestOpen("QueryTaxpayerRequest") + XMLSIMPLEHEADERV3()
                            + navElement("taxNumber", id) + navRequestClose("QueryTaxpayerRequest");
    XMLLOGV3(navFileStamp() + "_QueryTaxpayerRequest_" + id + "_XML.xml", request,
             "QueryTaxpayer");
    const NavAnswer reply = NAVPOSTV3("queryTaxpayer", request, context);
    if (!reply.answered)
        return answer;

    // Each row is a (parent, element) pair read into answer at the same index. The row order
    // therefore fixes which position holds which value, and the loop reads only the first
    // TaxpayerUnused rows.
    static const char *fields[][2] = {
        {"result", "funcCode"},        {"result", "errorCode"},
        {"result", "message"},         {"taxpayerData", "taxpayerName"},
        {"taxpayerAddress", "postalCode"}, {"taxpayerAddress", "city"},
        {"taxpayerAddress", "streetName"}, {"taxpayerAddress", "publicPlaceCategory"},
        {"taxpayerAddress", "number"}, {"taxpayerAddressItem", "taxpayerAddressType"},
        {"taxNumberDetail", "taxpayerId"}, {"taxNumberDetail", "vatCode"},
        {"QueryTaxpayerResponse", "infoDate"}, {"QueryTaxpayerResponse", "taxpayerValidity"},
    };
    for (int i = 0; i < TaxpayerUnused; ++i)
        answer[i] = GETXMLVALUEV3(reply.body, fields[i][0], fields[i][1]);
    XMLLOGV3(navFileStamp() + "_QueryTaxpayerRequest_" + id + "_RESPONSE.xml", reply.body,
             "QueryTaxpayer");
    // Only the filled positions are joined into the log line; any slots from TaxpayerUnused onward
    // are left out.
    NAVLOGV3(context + " -> " + answer.mid(0, TaxpayerUnused).join("; "));
    return answer;
}

}  // namespace kelvos
