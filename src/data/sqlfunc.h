#pragma once
// The statement functions over the main and the three side connections, the
// quoting helper, the text conversions at the database boundary and the
// small statement builders.

#include "data/result.h"
#include "data/value.h"

#include <QDate>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvos {

// ---- Quoting: every value placed between quotes in a statement goes through here.
// Escapes quote, double quote, backslash, NUL, CR, LF and Ctrl-Z.
std::string sqlEscape(std::string_view text);
// The text escaped and between single quotes.
std::string sqlQuote(std::string_view text);
// The name of a named server lock (GET_LOCK) of the current database, as an
// expression: lock names are shared by every database of a server, so the
// name carries the database's ("name@database") and the test and production
// databases of one server never wait for each other.
std::string serverLockName(std::string_view name);
// A date literal 'yyyy.mm.dd', or NULL for the empty date.
std::string sqlDate(const QDate &date);
// A value as a statement literal: text quoted, number as decimal text, date as
// sqlDate, flag as 'I'/'N', nil as NULL.
std::string sqlValue(const Value &value);

// ---- Main connection
Result SQL(std::string_view statement);
bool SQL_CONNECT();
void SQL_DATABASE_CONNECT();
void SQL_LOGOUT();

// ---- External reporting database
Result SQL_EXT(std::string_view statement);
bool SQL_EXT_CONNECT();
void SQL_EXT_DATABASE_CONNECT();
void SQL_EXT_LOGOUT();

// ---- Ticketing database (a fresh connection before every statement)
Result SQL_TICKET(std::string_view statement);
bool SQL_TICKET_CONNECT();
void SQL_TICKET_DATABASE_CONNECT();
void SQL_TICKET_LOGOUT();

// ---- Channels database
Result SQL_CHANNELS(std::string_view statement);
bool SQL_CHANNELS_CONNECT();
void SQL_CHANNELS_DATABASE_CONNECT();
void SQL_CHANNELS_LOGOUT();

// ---- Text at the database boundary and display conversions
// Text is UTF-8 inside the program too, so both only trim.
std::string UTF8(std::string_view text);
// Text trimmed; number, date or flag through the picture FTPIC; nil "".
std::string HU_WIN(const Value &value);
// Date "yyyy.mm.dd", number its trimmed decimal text, text unchanged, flag ".T."/".F.".
std::string AUTOCONVERT(const Value &value);
std::vector<std::string> ITEMCHAR(const std::vector<Value> &values);
// Current local date and time as YYYY-MM-DD hh:mm:ss.
std::string DATETIME();
// A number through a picture of '9' digit positions and blank separators
// ("999 999 999"): rounded, leading positions blank, '*' when it does not fit.
std::string PICTURE(double number, std::string_view picture);
// A number as its shortest decimal text ("5", "12.5", "-3").
std::string NUMTEXT(double number);

// ---- Statement builders
using ColumnValues = std::vector<std::pair<std::string, Value>>;
// "INSERT INTO t SET a='x',b='5'" (mode "INS") or "UPDATE t SET ... where condition".
std::string SQLBE_TEXT(std::string_view mode, std::string_view table, const ColumnValues &pairs,
                       std::string_view condition = {});
// Builds the statement above and runs it; the result is the statement's.
Result SQLBE(std::string_view mode, std::string_view table, const ColumnValues &pairs,
             std::string_view condition = {});
// True when "Select * From table WHERE condition" returns a row.
bool SQLKERES(std::string_view table, std::string_view condition);
// Id made by the last successful insert on the main connection ("" when none,
// and after an insert that failed).
std::string UTOLSO_ID();

// ---- Statement text helpers
// True for statements that only read (SELECT, SHOW, DESCRIBE, EXPLAIN, SET, ...).
bool isReadOnlyStatement(std::string_view statement);
// The statements of a text, split at semicolons outside quotes and comments.
std::vector<std::string> splitStatements(std::string_view text);

}  // namespace kelvos
