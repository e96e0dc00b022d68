// The code mappings and the text escaping of the invoice data document.
#include "taxauthority/invoicedata.h"

#include "data/bproci.h"

namespace kelvos {

QString NAVFIZMODV3(const QString &paymentMethod)
{
    // The match is exact and case-sensitive, so "Készpénz" gives OTHER.
    if (paymentMethod == "CSEKK" || paymentMethod == "BANK" || paymentMethod == "ÁTUTALÁS")
        return QStringLiteral("TRANSFER");
    if (paymentMethod == "KÉSZPÉNZ")
        return QStringLiteral("CASH");
    return QStringLiteral("OTHER");
}

QString NAVMEV3(const QString &unit)
{
    static const std::pair<const char *, const char *> codes[] = {
        {"DB", "PIECE"},     {"HÓ", "MONTH"},       {"HO", "MONTH"},     {"KG", "KILOGRAM"}, {"L", "LITER"},
        {"T", "TON"},        {"KM", "KILOMETER"},   {"KWH", "KWH"},      {"M3", "CUBIC_METER"},
        {"NAP", "DAY"},      {"M", "METER"},        {"ÓRA", "HOUR"},     {"ORA", "HOUR"},    {"FM", "LINEAR_METER"},
        {"PERC", "MINUTE"},  {"KART", "CARTON"},    {"CSOM", "PACK"},
    };
    // Upper-casing makes the lookup case-insensitive: "kg" finds KILOGRAM and "óra" finds HOUR. An
    // unlisted unit, including an empty one, gives PIECE.
    const QString name = unit.toUpper();  // Qt upper-cases the accented letters too
    for (const auto &[from, to] : codes)
        if (name == QString::fromUtf8(from))
            return QString::fromUtf8(to);
    return QStringLiteral("PIECE");
}

QString DEMARKV3(const Value &value)
{
    const QString text = QString::fromStdString(ANY2STR(value));
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&#38;"); break;
        case '<': out += QStringLiteral("&#60;"); break;
        case '>': out += QStringLiteral("&#62;"); break;
        case '\'': out += QStringLiteral("&#39;"); break;
        case '"': out += QStringLiteral("&#34;"); break;
        // Every other character, control characters included, is copied unchanged.
        default: out += c;
        }
    }
    return out;
}

QString navAmount(double value)
{
    const double rounded = ROUND(value, 2);
    // The comparison replaces a rounded negative zero with 0.0, so a tiny negative amount prints
    // as "0.00" and not "-0.00".
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 2);
}

}  // namespace kelvos
