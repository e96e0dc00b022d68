// NAVRESTAPIV3: the one entry into the Online Invoice client.
#include "taxauthority/navapi.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "platform/ui.h"
#include "taxauthority/navlog.h"
#include "taxauthority/navoperations.h"

#include <QRegularExpression>

namespace kelvos {

namespace {

// A list id is joined with commas for the logs and the single-id commands. Numeric ids go through
// ANY2STR so they read the way the rest of the program writes numbers. Anything else is trimmed.
QString idText(const QVariant &id)
{
    if (id.typeId() == QMetaType::QStringList)
        return id.toStringList().join(",");
    if (id.typeId() == QMetaType::Double || id.typeId() == QMetaType::Int || id.typeId() == QMetaType::LongLong)
        return QString::fromStdString(ANY2STR(Value(id.toDouble())));
    return id.toString().trimmed();
}

// Invoice numbers are plain digits; they also name files of the XML archive.
bool invoiceNumbersOk(const QString &command, const QStringList &numbers)
{
    // Allows 1 to 20 ASCII digits. Empty entries are skipped, so a command without an id passes.
    // The first bad number is logged and stops the whole command, so no invoice of a list is sent.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,20}$"));
    for (const QString &n : numbers)
        if (!n.isEmpty() && !digits.match(n).hasMatch()) {
            NAVERRORLOGV3(command + ": hibás számlaszám: " + n + " - nincs elküldve NAV-nak!");
            return false;
        }
    return true;
}

void banner(const QString &text)
{
    const QString rule(100, QLatin1Char('='));
    NAVLOGV3(rule);
    NAVLOGV3(text);
    NAVLOGV3(rule);
}

void run(const QString &command, const QVariant &id, const QString &idStr, const QString &third,
         const QString &fourth)
{
    // Only a list id keeps its separate numbers; ManageAnnulmentRequest is the only command that
    // receives them, and the others use idStr.
    const QStringList ids = id.typeId() == QMetaType::QStringList ? id.toStringList() : QStringList{idStr};
    const bool namesInvoices = command == "ManageInvoiceRequest" || command == "QueryInvoiceDataRequest"
                               || command == "CheckFromNavInvoiceStatus" || command == "ManageAnnulmentRequest";
    // Only the four invoice-naming commands are checked; tax numbers and transaction ids pass
    // through unchecked here.
    if (namesInvoices && !invoiceNumbersOk(command, ids))
        return;
    // Exactly one branch runs, and an unknown command runs none, leaving only the banners in the
    // log. Only the taxpayer query writes G.ATAXPAYER. "FORCE" in the fourth argument, in any
    // case, makes the upload a forced claim. The all-invoice check ignores the id and always uses
    // mode "NOW".
    if (command == "TokenExchange" || command == "TestTokenExchange")
        TOKENEXCHANGEV3();
    else if (command == "QueryTaxpayerRequest")
        G.ATAXPAYER = QUERYTAXPAYERREQUESTV3(idStr);
    else if (command == "ManageInvoiceRequest")
        navUploadInvoice(idStr, third, fourth.compare("FORCE", Qt::CaseInsensitive) == 0 ? NavUploadClaim::Forced
                                                                                          : NavUploadClaim::New);
    else if (command == "QueryTransactionStatusRequest")
        QUERYTRANSACTIONSTATUSREQUESTV3(idStr, third);
    else if (command == "QueryInvoiceDataRequest")
        QUERYINVOICEDATAREQUESTV3(idStr);
    else if (command == "CheckFromNavAllInvoiceStatus")
        CHECKFROMNAVALLINVOICESTATUSV3(QString(), QStringLiteral("NOW"));
    else if (command == "CheckFromNavInvoiceStatus")
        CHECKFROMNAVINVOICESTATUSV3(idStr, third);
    else if (command == "ManageAnnulmentRequest") {
        // Empty code and reason get fixed defaults, so every annulment request carries both.
        MANAGEANNULMENTREQUESTV3(ids, third.isEmpty() ? QStringLiteral("ERRATIC_DATA") : third,
                                 fourth.isEmpty() ? QStringLiteral("create szamla annul") : fourth);
    }
}

}  // namespace

QStringList NAVRESTAPIV3(const QString &command, const QVariant &id, const QString &third, const QString &fourth)
{
    // The summary messages and the caller's reading of the flags speak of this run only.
    G.LGLOBALNAVERROR = false;
    G.LGLOBALNAVWARNING = false;
    // Reset so that navLastUploadOutcome reports None unless an upload of this very run settles.
    navSetUploadOutcome(NavUploadOutcome::None);
    const QString idStr = idText(id);
    const QString arguments = command + ", " + idStr + ", " + third + ", " + fourth;
    banner(QStringLiteral("• BEGIN NavRestApiV3(") + arguments + ")");
    createNavFolders();
    // Whatever run does, including an early return on a bad invoice number, the END banner, log
    // closing and WAITOFF below still happen.
    run(command, id, idStr, third, fourth);
    banner(QStringLiteral("• END NavRestApiV3(") + arguments + ")");
    NAVLOGV3(QString());
    closeNavLogs();
    ui::WAITOFF();
    // Returned for every command, so after anything but a taxpayer query it holds whatever an
    // earlier query left.
    return G.ATAXPAYER;
}

}  // namespace kelvos
