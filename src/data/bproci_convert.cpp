// Time stamps, value-to-text conversions and gross/net arithmetic.
#include "data/bproci.h"

#include "data/sqlfunc.h"
#include "platform/text.h"

#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace kelvos {

namespace {

std::pair<std::string, std::string> splitAt(std::string_view address, std::string_view marker)
{
    const size_t at = address.size() > 9 ? address.find(marker, 9) : std::string_view::npos;
    if (at == std::string_view::npos)
        return {std::string(address), std::string()};
    return {std::string(address.substr(0, at)), std::string(address.substr(at))};
}

// Positions `from`..`to` (1-based, 0 = the last) as a 0-based half-open range.
std::pair<size_t, size_t> span(size_t size, int from, int to)
{
    // A `from` below 1 counts as 1. A `to` of 0 or less means up to the last element, and a `to`
    // past the end is clipped. `end` is raised to `begin`, so an inverted range is empty. Example:
    // size 5, from 2, to 0 gives the range [1, 5).
    const size_t begin = size_t(std::max(from, 1)) - 1;
    const size_t end = to <= 0 ? size : std::min(size, size_t(to));
    return {begin, std::max(begin, end)};
}

}  // namespace

std::string LOGTIMESTAMP()
{
    return QDateTime::currentDateTime().toString("yyyyMMddhhmmss").toStdString();
}

QDateTime GMT()
{
    return QDateTime::currentDateTimeUtc();
}

std::string TIMESTAMP(double hours)
{
    return TIMESTAMP(hours, GMT());
}

std::string TIMESTAMP(double hours, const QDateTime &now)
{
    // The hours may be fractional or negative and are rounded to whole milliseconds, so 1.5 hours
    // adds 5,400,000 ms. The time is converted to UTC first, so a local `now` gives the same stamp
    // as its UTC equivalent.
    const QDateTime at = now.toUTC().addMSecs(std::llround(hours * 3600 * 1000));
    return at.toString("yyyy-MM-dd'T'hh:mm:ss.zzz'Z'").toStdString();
}

std::string XMLDATE(const QDate &date, std::string_view mode)
{
    // An invalid date gives the empty text in either mode.
    if (!date.isValid())
        return {};
    if (mode == "S")
        return QDate(date.year(), date.month(), 1).toString("yyyy-MM-dd").toStdString() + "T00:00:00Z";
    // daysInMonth counts leap years, so any date in February 2024 gives 2024-02-29T12:00:00Z.
    const QDate last(date.year(), date.month(), date.daysInMonth());
    return last.toString("yyyy-MM-dd").toStdString() + "T12:00:00Z";
}

std::string D2C(const QDate &date)
{
    return (date.isValid() ? date : QDate::currentDate()).toString("yyyy-MM-dd").toStdString();
}

std::string T2C(std::string_view time)
{
    // Only colons are removed, so "12:30:05" gives "123005" and any other text passes through
    // trimmed.
    std::string t = trim(time);
    if (t.empty())
        return QTime::currentTime().toString("hhmmss").toStdString();
    t.erase(std::remove(t.begin(), t.end(), ':'), t.end());
    return t;
}

std::string ANY2STR(const Value &value)
{
    std::string text;
    switch (value.kind()) {
    case Value::Kind::Date:
        // A date value holding an invalid date gives the empty text rather than a formatted one.
        text = value.date().isValid() ? value.date().toString("yyyy.MM.dd").toStdString() : std::string();
        break;
    case Value::Kind::Logical: text = value.isTrue() ? "True" : "False"; break;
    case Value::Kind::Number: text = NUMTEXT(value.num()); break;
    case Value::Kind::Nil: text = "Nil"; break;
    case Value::Kind::Text: text = value.trimmed(); break;
    }
    return UTF8(text);
}

std::string A2S(const Value &value)
{
    return ANY2STR(value);
}

std::string NTRIM(double number)
{
    return trim(NUMTEXT(number));
}

bool NUMERIKUS(std::string_view text)
{
    // Only ASCII digits count, so a sign, a decimal point or a space makes the result false.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string NL2BR(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "<br>";
        else
            out += c;
    }
    return out;
}

std::pair<std::string, std::string> SPLITURL(std::string_view address)
{
    return splitAt(address, "/");
}

std::pair<std::string, std::string> SPLITURLADMIN(std::string_view address)
{
    return splitAt(address, "/admin");
}

double ROUND(double value, int decimals)
{
    // Negative decimals round to tens or hundreds. Example: decimals -2 turns 1250 into 12.5 and
    // then 13, which gives 1300.
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // A nudge of a few units in the last place lets 1.005 (stored as 1.00499...) round up.
    const double nudged = scaled + std::copysign(std::max(std::fabs(scaled), 1.0) * 1e-12, scaled);
    // std::round takes halves away from zero, and the nudge carries the value's sign, so -2.5 at 0
    // decimals gives -3.
    return std::round(nudged) / scale;
}

double BRUTTO(double net, double rate)
{
    // BRUTTO2020 keeps the unrounded gross, and only this wrapper rounds it to two places.
    // Example: net 100 at rate 27 gives 127.00.
    return ROUND(BRUTTO2020(net, rate), 2);
}

double NETTO(double gross, double rate)
{
    return ROUND(NETTO2020(gross, rate), 2);
}

double BRUTTO2020(double net, double rate)
{
    return net * (100 + rate) / 100;
}

double NETTO2020(double gross, double rate)
{
    // This is the inverse of BRUTTO2020, so gross 127 at rate 27 gives back 100.
    return gross / (100 + rate) * 100;
}

double SUMT(const std::vector<Value> &list, int from, int to)
{
    const auto [begin, end] = span(list.size(), from, to);
    double sum = 0;
    for (size_t i = begin; i < end; ++i)
        sum += list[i].num();
    return sum;
}

double SUMT(const std::vector<std::vector<Value>> &rows, int column, int secondColumn, int from, int to)
{
    const auto cell = [](const std::vector<Value> &row, int col) {
        // Columns are 1-based. Column 0, or a column beyond the end of a short row, adds 0 instead
        // of reading past the row.
        return col >= 1 && size_t(col) <= row.size() ? row[size_t(col - 1)].num() : 0.0;
    };
    const auto [begin, end] = span(rows.size(), from, to);
    double sum = 0;
    for (size_t i = begin; i < end; ++i)
        sum += cell(rows[i], column) + (secondColumn > 0 ? cell(rows[i], secondColumn) : 0.0);
    return sum;
}

}  // namespace kelvos
