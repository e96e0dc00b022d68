#pragma once
// The rows of the processing grid without the window: loading them from
// bank_deposits, identifying them, and the clerk's changes of one row
// (status drop-down, "<< Átír", "Egyéb", "Későbbre", "Set", green and blue
// buttons). The tab and kelvos-admin match-deposits share these.

#include "banking/preprocess.h"

#include <QDate>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace kelvos {

// A grid row with what saving needs to know of its stored state.
struct DepositSor {
    DepositGridRow row;
    std::string storedStatus;   // status in the table as loaded, or as this program stored it since
    long long storedInvoiceId = 0;  // invoice_id as loaded (0 = none)
};

// The subscriber mode lists the parked and reversed deposits of a date range.
struct DepositSzuro {
    bool subscriberMode = false;
    QDate from, to;
};

// Loads the grid's rows (nothing when the query fails: `ok` false).
std::vector<DepositSor> loadDepositRows(const DepositSzuro &filter, bool *ok = nullptr);
// Identifies every row as the grid does after loading.
void TRYAUTOIDENTIFYNEWBANKDEPOSITS(std::vector<DepositSor> &rows, const QDate &processingDay);

// The status drop-down's entries in order, and the status each stands for.
const QStringList &statusComboTexts();
const std::vector<std::string> &statusComboStatuses();
// Index (0-based) of the entry that shows `status`; -1 when none.
int statusComboIndex(const std::string &status);
// The change of the selected row by choosing entry `index`; false when the
// entry changes nothing.
bool applyStatusChoice(DepositGridRow &row, int index);

// Markers of the rows that are no subscriber's.
void markRow(DepositGridRow &row, const std::string &status, const std::string &text);
void markEtc(DepositGridRow &row);    // "Egyéb"
void markPause(DepositGridRow &row);  // "Későbbre"

// "<< Átír": the chosen subscriber becomes the row's, as "manual". The two
// questions go through the message box; false when the clerk said no.
bool assignSubscriber(DepositSor &sor, long long subId, const std::string &text);
// "<< Átír" is offered for these statuses once a subscriber is selected.
bool assignOfferedForRow(const std::string &status);
bool assignOfferedForSubscriber(const std::string &status);
// The green and blue buttons are shown for these statuses.
bool alreadyPaidButtonsShown(const std::string &status);
// The green button ("pay it anyway") and the blue one ("not to be paid"):
// the row's status changes and the table's is stored at once.
bool markPayAnyway(DepositSor &sor);
bool markDoNotPay(DepositSor &sor);

// A subscriber's name and address as the grid shows it, "" when there is no such subscriber.
std::string subscriberText(long long subId);

// Parsing the grid's texts: a date "yyyy.mm.dd" with or without a closing
// point; an amount ("-" and "" are 0); an id or subscriber number (0 for
// markers and any other text).
QDate gridDate(const std::string &text);
std::optional<double> gridAmount(const std::string &text);
long long gridNumber(const std::string &text);

}  // namespace kelvos

namespace kelvos {

// ---- The searches beside the grid

// A line of Grid_Customers: id and "[active] name, name 2; city, street house".
struct CustomerHit {
    long long id = 0;
    std::string text;
};
struct CustomerFields {
    QString id, name, city, street, house;
    bool empty() const;
};
// The subscriber search (at most 20, by name, city, street); typed text is
// matched literally, the id as a number.
std::vector<CustomerHit> searchCustomers(const CustomerFields &fields);
// "Szla.keres:": the subscriber of an invoice number (6 characters at least),
// in invoices or, with `archive`, invoices_archive.
std::vector<CustomerHit> searchByInvoiceNumber(const QString &number, bool archive);

// Rows of three texts for Grid_DepositHistory ("Dátum", "Összeg", "Megj")
// and Grid_Bills ("Dátum", "Számlaszám", "Összeg").
std::vector<QStringList> depositHistory(long long subId);
std::vector<QStringList> lastBills(long long subId);

}  // namespace kelvos
