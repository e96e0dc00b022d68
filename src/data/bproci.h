#pragma once
// The small functions every part of the program shares: time stamps, value
// conversions, gross/net arithmetic, the payer identifier and its recognition
// in transfer texts, CSV records, amounts in words, the password hash,
// look-ups of a subscriber's address and locations, list pickers and arrays.
// The log writers are in sqllog.h, the grid export and print in gridprint.h,
// the work order of the ticketing site in worksheet.h.

#include "data/value.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QTableWidget;

namespace kelvos {

// ---- Time stamps
// Local date and time as YYYYMMDDhhmmss.
std::string LOGTIMESTAMP();
// The current date and time in UTC.
QDateTime GMT();
// UTC now plus `hours`, as YYYY-MM-DDThh:mm:ss.fffZ.
std::string TIMESTAMP(double hours = 0);
std::string TIMESTAMP(double hours, const QDateTime &now);
// Mode "S": the first day of the date's month, YYYY-MM-01T00:00:00Z; otherwise
// the last day of the month, YYYY-MM-DDT12:00:00Z.
std::string XMLDATE(const QDate &date, std::string_view mode = {});
// YYYY-MM-DD (today for the empty date).
std::string D2C(const QDate &date = QDate());
// "hh:mm:ss" as hhmmss (the current time for the empty text).
std::string T2C(std::string_view time = {});

// ---- Value conversions
// Date "yyyy.mm.dd", flag "True"/"False", number its decimal text, nil "Nil", text trimmed.
std::string ANY2STR(const Value &value);
std::string A2S(const Value &value);
std::string NTRIM(double number);
// True when every character is a digit 0 to 9 (also for the empty text).
bool NUMERIKUS(std::string_view text);
std::string NL2BR(std::string_view text);
// The address cut at the first "/" from its 10th character on: scheme and host, and the path.
std::pair<std::string, std::string> SPLITURL(std::string_view address);
// The same cut at the first "/admin" from the 10th character on.
std::pair<std::string, std::string> SPLITURLADMIN(std::string_view address);

// ---- Arithmetic
// Rounded to `decimals` places, halves away from zero (money is rounded only here).
double ROUND(double value, int decimals);
double BRUTTO(double net, double rate);
double NETTO(double gross, double rate);
double BRUTTO2020(double net, double rate);
double NETTO2020(double gross, double rate);
// Sum of the elements from position `from` to `to` (1-based; 0 = the last).
double SUMT(const std::vector<Value> &list, int from = 1, int to = 0);
// Sum of one column (plus a second one when not 0) of each row from `from` to `to`.
double SUMT(const std::vector<std::vector<Value>> &rows, int column, int secondColumn = 0, int from = 1, int to = 0);

// ---- Payer identifier ("1" + subscriber id in six digits + Luhn check digit)
std::string LUHN(std::string_view digits);
bool CHECKLUHN(std::string_view digits);
// "" for ids that do not fit six digits: such subscribers have no payer identifier.
std::string SUBID2LUHN(long long subId);
std::string GETIDFROMLUHN(std::string_view sixDigits);
// The subscriber id of a payer identifier written after "IDS": the id, "NotFound"
// when one is written but is not valid, "" when there is no "IDS".
std::string GETIDSFROMCSVRECORD(std::string_view text);
// The subscriber id written as "ID" and six digits, "" when none.
std::string GETIDFROMCSVRECORD(std::string_view text);

// ---- CSV records and text files
std::vector<std::string> EXTRACTCSVRECORD(std::string_view record, std::string_view separator = ";");
// The last line of a file, quotes and apostrophes replaced by "#".
std::string IMPORTCSVRECORD(const QString &fileName);
std::vector<std::string> TOMBTOLT(const QString &fileName);
// The lines of SZAMLA.TXT and SZAMLA2.TXT (none when the file is missing).
std::vector<std::string> SZLADUMA();
std::vector<std::string> SZLADUMA2();

// ---- Amounts in words
std::string FTKI(double amount);
// The two lines of a postal cheque: the groups above the units, and "-" + the units.
std::pair<std::string, std::string> FTKICSEKK(double amount);

// ---- Password hash and random texts
// HMAC-SHA-512 based hash under the installation key CSALT, 128 hexadecimal digits.
std::string SHA512SALT(std::string_view password);
// `length` letters and digits from the system's cryptographic random source
// ("" when the source fails, so a guard is never made of a weak text).
std::string RANDOMTEXT(int length);

// ---- Look-ups of one statement each (subscriber and product ids as digits)
std::vector<std::string> UGYFELADAT(std::string_view subId);
std::vector<std::string> ELOFIZETOCIM(std::string_view subId);
std::string GETSUBRECORD(std::string_view subId);
struct Locations {
    std::vector<std::string> ids;
    std::vector<std::string> addresses;  // city + ", " + street + " " + house number
};
Locations HELYFELGYUJT(std::string_view subId);
// What HELYFELGYUJT runs after a failed statement (the shell's log-out; SQL_LOGOUT until it sets one).
void setLogoutHook(void (*logout)());
std::vector<std::string> HELYKOD(std::string_view subId);
bool HADIGICSOMAG(double productId);
double DIGIT_CSOPORT(std::string_view serial);
// Every value of one column of a table (names are the program's own, never typed by users).
std::vector<std::string> TABLETOARRAY(std::string_view table, std::string_view column);

// ---- Lists, arrays and grids
// A picker over the list; the chosen text, or `current` when cancelled.
QString TOMBVAL(const QStringList &list, const QString &current);
// A multiple-choice picker; the chosen texts in list order.
QStringList FTOMBVAL(const QStringList &list);
// Position (from 1) of the last element equal to the value, 0 when none.
int TOMBKER(const std::vector<Value> &list, const Value &value);
// Position (from 1) of the first element beginning with the trimmed text, -1 when none.
int ZS_ASCAN(const QStringList &list, const QString &text);
// Column `column` (from 1) of the grid's selected row.
QString GETCOLVALUE(const QTableWidget *grid, int column);
int GRIDOSZLOPSZAM(const QTableWidget *grid);
void COPYTOCLIPBOARD(const QString &text);

}  // namespace kelvos
