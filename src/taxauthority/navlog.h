#pragma once
// The Online Invoice client's logs: the trace, error and warning logs and the
// XML archive of every exchange, in month folders below "XML" of the
// working folder (" 2021_  1_NAV3", or " 2021_  1_NAV3-TESZT" in test mode).

#include <QDate>
#include <QString>

namespace kelvos {

// The sub-folders of a month folder every operation writes into.
inline constexpr const char *NAV_XML_FOLDERS[] = {"ManageInvoice",     "InvoiceAnnulment", "TransactionStatus",
                                                   "TransactionErrors", "Error",            "QueryTaxpayer",
                                                   "TokenExchange",     "InvoiceDataResponse"};

// Year and month as the month folders spell them: the year right-aligned in
// 5 places, "_", the month right-aligned in 3 places, "_" (" 2021_  1_").
QString navYearMonth(const QDate &month);
// The month folder's name: navYearMonth + "NAV3" or "NAV3-TESZT".
QString navMonthFolderName(const QDate &month, bool test);
// The current month folder of the running mode (LDEV), full path.
QString navMonthFolder();
// The trace ("" kind), "ERROR_" or "WARNING_" log's file name of a user and month.
QString navLogFileName(const QString &kind, const QString &user, const QDate &month);

// "XML", both month folders with their "LOG" (what the log writers need).
// Made once per working folder and month; a write that fails because one
// has gone makes them again.
void createNavLogFolders();
// The above, the sub-folders of NAV_XML_FOLDERS in both month folders and
// "LOG", "LOG-TESZT" in the working folder (what the dispatcher creates).
// Made once per working folder and month, and again when a month folder has gone.
void createNavFolders();

// One entry each: a line break, the time, the user and the message on one line.
// The log files stay open between entries until closeNavLogs().
void NAVLOGV3(const QString &message);
// Also sets LGLOBALNAVERROR / LGLOBALNAVWARNING.
void NAVERRORLOGV3(const QString &message);
void NAVWARNINGLOGV3(const QString &message);
// Closes the open log files (at the end of each dispatcher run).
void closeNavLogs();

// LOGTIMESTAMP as text: the start of every archived XML file's name.
QString navFileStamp();

// Stores one XML document in a sub-folder of the month folder (the month
// folder itself without one), overwriting a file of that name. In test mode
// the document is broken into lines at every "><". Secrets are masked.
void XMLLOGV3(const QString &fileName, const QString &xml, const QString &subFolder = {});

// A failed step: three trace entries ("* * * ERROR * * * " + context and the
// two details) and three error entries (the context and the two details).
void NAVSTEPERROR(const QString &context, const QString &errorText, const QString &description);

// The password hash, the exchange token and the encoded token replaced by
// "********" wherever they occur as elements of a document.
QString maskNavSecrets(const QString &xml);

}  // namespace kelvos
