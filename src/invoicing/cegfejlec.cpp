/*
 * Draws the letterhead at fixed positions on the current page. The logo and the right-aligned
 * titles come first, then the operator's lines from G.CEGTOMB in one column and the subscriber
 * block from UGYFELADAT in another. The block starts at startRow and moves down kStep per line, so
 * callers continue below the returned row.
 */
#include "invoicing/cegfejlec.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "invoicing/nyomtat_kepek.h"

namespace kelvos {

namespace {

constexpr double kOperatorColumn = 45;
constexpr double kSubscriberColumn = 110;
constexpr double kStep = 4;

// value returns empty text for a missing index, so a short CEGTOMB prints labels with nothing
// after them.
QString company(int index)
{
    return G.CEGTOMB.value(index).trimmed();
}

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text).trimmed();
}

}  // namespace

double CEGFEJLEC(print::Document &doc, const std::string &subId, const QString &title, const QString &subtitle,
                 double startRow, bool phone)
{
    using print::Align;
    using print::font;
    doc.image(5, 10, 30, 27, cegesLogoKep());
    doc.text(8, 200, title, font(12, true, true), Align::Right);
    if (!subtitle.isEmpty())
        doc.text(15, 200, subtitle, font(9, false, true), Align::Right);

    doc.text(5, kOperatorColumn, company(0), font(8, true, true));
    doc.text(10, kOperatorColumn, company(1), font(8, true, true));
    doc.text(15, kOperatorColumn, QStringLiteral("Adószám: ") + company(2), font(8));
    doc.text(19, kOperatorColumn, QStringLiteral("Bankszámla: ") + company(3), font(8));
    doc.text(23, kOperatorColumn, QStringLiteral("E-mail: ") + company(4), font(8));
    doc.text(35, 10, QStringLiteral("Ügyfélszolgálat: ") + company(5), font(8));

    const QString id = QString::fromStdString(subId).trimmed();
    // Example: id 42 prints as ID000042. Ids longer than six digits are not cut.
    doc.text(45, 125, QStringLiteral("ID") + id.rightJustified(6, '0'), font(9, true));

    // UGYFELADAT: postcode + city, street + house number, id, name, name 2, ..., phone (12), tax number (14).
    const std::vector<std::string> sub = UGYFELADAT(subId);
    // Entry 13 holds the tax number. When it is present, it is printed after padding on the Ügyfél
    // line.
    const QString taxNumber = fromUtf8(sub[13]);
    double row = startRow;
    QString customer = QStringLiteral("Ügyfél: ");
    if (!taxNumber.isEmpty())
        customer += QString(27, ' ') + QStringLiteral("( Adószáma: ") + taxNumber + QStringLiteral(" )");
    doc.text(row, kSubscriberColumn, customer, font(9, true, true));
    row += kStep;
    // Name and name 2 share one line. The trim stops an empty name 2 from leaving a trailing
    // space.
    doc.text(row, kSubscriberColumn, (fromUtf8(sub[3]) + ' ' + fromUtf8(sub[4])).trimmed(), font(9, true, true));
    row += kStep;
    doc.text(row, kSubscriberColumn, fromUtf8(sub[0]), font(8, false, true));
    row += kStep;
    doc.text(row, kSubscriberColumn, fromUtf8(sub[1]), font(8, false, true));
    row += kStep;
    // The optional phone line adds one more step, so with it the returned row is 4 lower.
    if (phone) {
        doc.text(row, kSubscriberColumn, fromUtf8(sub[11]), font(7, false, true));
        row += kStep;
    }
    doc.rule(row, 10, 200, 0.1);
    return row;
}

}  // namespace kelvos
