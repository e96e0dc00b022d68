// Operations still being built: they only log that they were asked for.
#include "taxauthority/invoicedata.h"
#include "taxauthority/navlog.h"
#include "taxauthority/navoperations.h"

namespace kelvos {

QString XMLINVOICEWITHDISCOUNTV3(const Value &, const QString &) { return {}; }
// Writes only a trace entry with the invoice number and reports that the upload was not accepted.
bool MANAGEINVOICEREQUESTV3(const QString &n, const QString &) { NAVLOGV3("ManageInvoiceRequestV3(" + n + ")"); return false; }
bool MANAGEANNULMENTREQUESTV3(const QStringList &, const QString &, const QString &) { return false; }
// Six empty strings, the length of the real status answer, so callers may read indexes 0 to 5.
QStringList QUERYTRANSACTIONSTATUSREQUESTV3(const QString &, const QString &) { return QStringList(6); }
QString QUERYINVOICEDATAREQUESTV3(const QString &, bool *, QString *) { return {}; }
void CHECKFROMNAVALLINVOICESTATUSV3(const QString &, const QString &) {}
void CHECKFROMNAVINVOICESTATUSV3(const QString &, const QString &) {}

}  // namespace kelvos
