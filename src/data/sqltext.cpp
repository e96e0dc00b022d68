// Quoting, value conversions and statement text helpers.
#include "data/sqlfunc.h"

#include "data/globals.h"
#include "platform/text.h"

#include <QDateTime>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace kelvos {

std::string sqlEscape(std::string_view text)
{
    std::string out;
    // The eight extra bytes are only a guess for escapes; the string grows as needed.
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
        case '\0': out += "\\0"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '"': out += "\\\""; break;
        case '\x1a': out += "\\Z"; break;
        default: out += c;
        }
    }
    return out;
}

std::string serverLockName(std::string_view name)
{
    // For the name "x" this gives CONCAT('x@', DATABASE()), which the server evaluates, so only
    // the name part is quoted and escaped.
    return "CONCAT(" + sqlQuote(std::string(name) + "@") + ", DATABASE())";
}

std::string sqlQuote(std::string_view text)
{
    return "'" + sqlEscape(text) + "'";
}

std::string sqlDate(const QDate &date)
{
    // An invalid QDate, including a default-constructed one, counts as the empty date.
    if (!date.isValid())
        return "NULL";
    return "'" + date.toString("yyyy.MM.dd").toStdString() + "'";
}

std::string sqlValue(const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::Nil: return "NULL";
    // Numbers are sent quoted, so 5 becomes '5'.
    case Value::Kind::Number: return "'" + NUMTEXT(value.num()) + "'";
    case Value::Kind::Date: return sqlDate(value.date());
    case Value::Kind::Logical: return value.isTrue() ? "'I'" : "'N'";
    // Text is trimmed before quoting, so "  ab " is stored as 'ab'.
    case Value::Kind::Text: return sqlQuote(trim(value.str()));
    }
    return "NULL";
}

std::string NUMTEXT(double number)
{
    if (std::isnan(number) || std::isinf(number))
        return "0";
    // Whole numbers below 1e15 in size print without decimals; a negative zero's "-0" becomes "0".
    if (number == std::trunc(number) && std::fabs(number) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", number);
        return std::string(buf) == "-0" ? "0" : buf;
    }
    char buf[64];
    // Other values get six decimals, then trailing zeros and a bare point are cut: 12.5 gives
    // "12.500000", then "12.5"; 0.0000001 gives "0.000000", then "0.", then "0".
    std::snprintf(buf, sizeof buf, "%.6f", number);
    std::string s = buf;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

std::string PICTURE(double number, std::string_view picture)
{
    // The number is rounded to a whole number first, so decimals never show.
    const long long n = std::llround(number);
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out(picture.size(), ' ');
    size_t positions = 0;
    for (char c : picture)
        if (c == '9')
            ++positions;
    // A minus sign needs a '9' position of its own, so -1234 needs five of them.
    if (digits.size() + (n < 0 ? 1 : 0) > positions)
        return std::string(picture.size(), '*');
    // Fill digit positions from the right; a separator shows only between digits.
    long d = long(digits.size()) - 1;
    long leftmost = -1;
    // Trace for -1234 with "999 999": filling from the right gives "  1 234" and leftmost ends at
    // 2. The minus then goes to position 1, giving " -1 234".
    for (long i = long(picture.size()) - 1; i >= 0 && d >= 0; --i) {
        if (picture[size_t(i)] == '9') {
            out[size_t(i)] = digits[size_t(d--)];
            leftmost = i;
        } else if (d >= 0) {
            out[size_t(i)] = picture[size_t(i)];
        }
    }
    // The minus goes into the nearest '9' position left of the first digit, walking over
    // separators.
    if (n < 0 && leftmost > 0) {
        long i = leftmost - 1;
        while (i > 0 && picture[size_t(i)] != '9')
            --i;
        out[size_t(i)] = '-';
    }
    return out;
}

std::string UTF8(std::string_view text)
{
    return trim(text);
}

std::string HU_WIN(const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::Text: return trim(value.str());
    // The picture is G.FTPIC, so the result is as wide as that picture.
    case Value::Kind::Number: return PICTURE(value.num(), G.FTPIC.toStdString());
    case Value::Kind::Date: return value.date().isValid() ? value.date().toString("yyyy.MM.dd").toStdString() : "";
    case Value::Kind::Logical: return value.isTrue() ? "T" : "F";
    case Value::Kind::Nil: return "";
    }
    return "";
}

std::string AUTOCONVERT(const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::Date: return value.date().isValid() ? value.date().toString("yyyy.MM.dd").toStdString() : "";
    case Value::Kind::Number: return NUMTEXT(value.num());
    case Value::Kind::Text: return value.str();
    case Value::Kind::Logical: return value.isTrue() ? ".T." : ".F.";
    case Value::Kind::Nil: return "";
    }
    return "";
}

std::vector<std::string> ITEMCHAR(const std::vector<Value> &values)
{
    std::vector<std::string> out;
    out.reserve(values.size());
    for (const Value &v : values)
        out.push_back(AUTOCONVERT(v));
    return out;
}

std::string DATETIME()
{
    return QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss").toStdString();
}

std::string SQLBE_TEXT(std::string_view mode, std::string_view table, const ColumnValues &pairs,
                       std::string_view condition)
{
    // Any mode other than "INS" builds an UPDATE and gets the where clause.
    std::string s = (mode == "INS" ? "INSERT INTO " : "UPDATE ") + std::string(table) + " SET ";
    bool first = true;
    for (const auto &[column, value] : pairs) {
        if (!first)
            s += ",";
        first = false;
        // Each value goes through sqlValue, so the pair ("b", 5) adds b='5'.
        s += column + "=" + sqlValue(value);
    }
    if (mode != "INS")
        s += " where " + std::string(condition);
    return s;
}

namespace {

// Skips blanks and comments from position i; returns the new position.
size_t skipSpaceAndComments(std::string_view s, size_t i)
{
    for (;;) {
        // Opening parentheses are skipped along with blanks, so "(SELECT ...)" is still found as a
        // SELECT.
        while (i < s.size() && (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == '('))
            ++i;
        if (s.substr(i, 2) == "--" || (i < s.size() && s[i] == '#')) {
            while (i < s.size() && s[i] != '\n')
                ++i;
        } else if (s.substr(i, 2) == "/*") {
            const size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
        } else {
            return i;
        }
    }
}

}  // namespace

bool isReadOnlyStatement(std::string_view statement)
{
    size_t i = skipSpaceAndComments(statement, 0);
    std::string word;
    // The word is letters only and upper-cased, so "select*" yields "SELECT". Text with no leading
    // word gives an empty word and false.
    while (i < statement.size() && std::isalpha(static_cast<unsigned char>(statement[i])))
        word += char(std::toupper(static_cast<unsigned char>(statement[i++])));
    static const char *const kReads[] = {"SELECT", "SHOW", "DESCRIBE", "DESC", "EXPLAIN", "SET", "USE", "WITH", "VALUES"};
    for (const char *r : kReads)
        if (word == r)
            return true;
    return false;
}

std::vector<std::string> splitStatements(std::string_view text)
{
    std::vector<std::string> out;
    std::string current;
    char quote = 0;
    // Quotes, comments and semicolons are handled in one pass. Comments stay in the statement
    // text, but a semicolon inside a comment or a quote does not split.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            current += c;
            // A backslash inside quotes carries the next character with it, so \' does not close
            // the string.
            if (c == '\\' && i + 1 < text.size()) {
                current += text[++i];
            } else if (c == quote) {
                quote = 0;
            }
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            quote = c;
            current += c;
        } else if (c == '-' && text.substr(i, 3) == "-- ") {
            const size_t end = text.find('\n', i);
            const size_t stop = end == std::string_view::npos ? text.size() : end;
            current.append(text.substr(i, stop - i));
            // The position is set one before the stop because the loop's ++i follows.
            i = stop - 1;
        } else if (c == '/' && text.substr(i, 2) == "/*") {
            const size_t end = text.find("*/", i + 2);
            const size_t stop = end == std::string_view::npos ? text.size() : end + 2;
            current.append(text.substr(i, stop - i));
            i = stop - 1;
        } else if (c == ';') {
            // Pieces are trimmed and empty ones dropped, so "a;;b;" gives "a" and "b".
            if (!trim(current).empty())
                out.push_back(trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!trim(current).empty())
        out.push_back(trim(current));
    return out;
}

}  // namespace kelvos
