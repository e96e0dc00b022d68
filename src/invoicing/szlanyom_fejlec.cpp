// The invoice's page header (SZLAFEJLEC) and the small formatting helpers
// of the layouts.
#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "invoicing/nyomtat_kepek.h"
#include "invoicing/szlanyom_resz.h"
#include "platform/text.h"
#include "shell/rendszer.h"

#include <QDate>

#include <cmath>

namespace kelvos {

namespace szlanyom {

QString ft(double amount)
{
    // The amount is rounded to whole units before it goes through the G.FTPIC picture, so the
    // picture never sees fractions; the padding the picture adds is trimmed away.
    return QString::fromStdString(trim(PICTURE(ROUND(amount, 0), G.FTPIC.toStdString())));
}

QString ft2(double amount)
{
    // Rounding happens once, up front. Sign, whole part and cents are then all taken from that
    // rounded value, so they always agree. For example, -1234.567 becomes -1234.57, which gives
    // 123457 cents, whole part 1234, sign "-" and cents "57".
    const double rounded = ROUND(amount, 2);
    const long long cents = std::llround(std::fabs(rounded) * 100);
    // The whole part is the integer division of the cents by 100, so only whole units go through
    // the picture. The two decimals are appended separately below.
    QString whole = QString::fromStdString(trim(PICTURE(double(cents / 100), G.FTPIC.toStdString())));
    // An empty picture result becomes "0", so amounts under one unit read like "0.45".
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // The sign is added only when some cents remain, so a tiny negative amount that rounds to zero
    // prints as "0.00" and not "-0.00".
    const QString sign = rounded < 0 && cents > 0 ? QStringLiteral("-") : QString();
    return sign + whole + u'.' + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString szam(double number)
{
    return QString::fromStdString(NUMTEXT(number));
}

QString ceg(int index)
{
    // The operator's data is loaded only while fewer than six entries are present, which is how
    // many the header reads (indexes 0 to 5). QStringList::value gives an empty string for an
    // index that is still out of range.
    if (G.CEGTOMB.size() < 6)
        SQLTOMBTOLT("1");
    return G.CEGTOMB.value(index);
}

QString idSzoveg(const QString &subId)
{
    // The id is trimmed, then padded with zeros to six digits; for example " 42 " becomes
    // "ID000042". A longer id is kept whole, because rightJustified does not truncate by default.
    return QStringLiteral("ID") + subId.trimmed().rightJustified(6, u'0');
}

QString maSzoveg()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"));
}

namespace {

// Invoices numbered from the switch on show the current account, older
// ones the former account (both operator settings).
QString bankszamla(const QString &number)
{
    // The switch number is the first invoice number that shows the current account. Both settings
    // are trimmed before use.
    const QString valtas = GETSYSTEMTEXT("1", "CegBankSzlaValtasSzamlaszam").trimmed();
    const QString regi = GETSYSTEMTEXT("1", "CegBankSzlaRegi").trimmed();
    bool ok = false;
    const qlonglong hatar = valtas.toLongLong(&ok);
    // The current account is used when the switch number is not numeric, when no former account is
    // set, or when the invoice number is at or above the switch. For example, with a switch of
    // 5000, invoice 4999 gets the former account and invoice 5000 gets the current one.
    if (!ok || regi.isEmpty() || number.trimmed().toLongLong() >= hatar)
        return ceg(3);
    return regi;
}

}  // namespace

}  // namespace szlanyom

using namespace szlanyom;
using print::Align;
using print::font;

void SZLAFEJLEC(print::Document &doc, const std::vector<SzlaSor> &sorok, int mode, bool pdf)
{
    // An empty line list prints nothing, because every header field is read from the first line.
    if (sorok.empty())
        return;
    const SzlaSor &s = sorok.front();
    // This lambda chooses between the printer row or column and the PDF one for the same item.
    const auto at = [pdf](double printer, double inPdf) { return pdf ? inPdf : printer; };

    if (pdf)
        doc.image(5, 8, 30, 27, cegesLogoKep(true));
    else
        doc.image(5, 6, 30, 27, cegesLogoKep());
    // Preview mode (2) replaces the title so a preview cannot pass for an invoice.
    doc.text(8, 200, mode == 2 ? "Próba" : "S z á m l a", font(15, true, true), Align::Right);
    // Only a print counter of exactly 1 marks the original; every other value prints the copy
    // text.
    doc.text(15, 200, s.nyomtatva == 1 ? "eredeti példány" : "eredetivel egyező másolat", font(9, false, true),
             Align::Right);
    doc.text(20, 200, QStringLiteral("Számlaszám: ") + s.biz, font(10, true, true), Align::Right);

    const double cegOszlop = at(32, 37);
    doc.text(at(5, 8), cegOszlop, ceg(0), font(8, true, true));
    doc.text(at(10, 12), cegOszlop, ceg(1), font(8, true, true));
    doc.text(at(15, 16), cegOszlop, QStringLiteral("Adószám: ") + ceg(2), font(8));
    doc.text(at(19, 20), cegOszlop, QStringLiteral("Bankszámla: ") + bankszamla(s.biz), font(8));
    doc.text(at(23, 24), cegOszlop, QStringLiteral("E-mail: ") + ceg(4), font(8));
    doc.text(35, 8, QStringLiteral("Ügyfélszolgálat: ") + ceg(5), font(8));

    // The buyer: a second name moves the address down.
    const bool nev2 = !s.nev1.isEmpty();
    doc.text(42, 115, s.nev, font(9, true));
    if (nev2)
        doc.text(46, 115, s.nev1, font(7, true));
    doc.text(nev2 ? 50 : 47, 115, s.irsz + QStringLiteral(", ") + s.varos, font(9, true));
    doc.text(nev2 ? 54 : 51, 115, s.utca + u' ' + s.hsz, font(9, true));
    const double adoszamSor = nev2 ? 59 : 58;
    if (!s.adoszam.isEmpty())
        doc.text(adoszamSor, 115, QStringLiteral("Adószám: ") + s.adoszam, font(8, true));
    // The group member's tax number shares the buyer's tax-number row, at column 148. Only printer
    // output puts "; " in front of it.
    if (!s.csoportAdoszam.isEmpty())
        doc.text(adoszamSor, 148, (pdf ? QString() : QStringLiteral("; ")) + QStringLiteral("Csoport tag adószáma: ") +
                                      s.csoportAdoszam, font(8, true));

    doc.text(39, 8, "Ügyfélszám:", font(8));
    doc.text(39, 34, idSzoveg(s.subId), font(8, true));
    doc.text(at(43, 47), 60, "Befizetőazonosító:", font(8, true));
    // The payer id is "IDS" followed by SUBID2LUHN of the numeric subscriber id; a non-numeric id
    // converts to 0.
    doc.text(at(46, 52), 60, QStringLiteral("IDS") + QString::fromStdString(SUBID2LUHN(s.subId.toLongLong())),
             font(12, true));
    const std::pair<const char *, QString> adatok[] = {{"Fizetés módja:", s.fizmod},
                                                       {"Teljesítés ideje:", s.teljesites},
                                                       {"Számla kelte:", s.datum},
                                                       {"Fizetés határideje:", s.hatarido}};
    // The four labelled fields fill rows 43, 47, 51 and 55 in that order.
    double row = 43;
    for (const auto &[cimke, ertek] : adatok) {
        doc.text(row, 8, cimke, font(8));
        doc.text(row, 34, ertek, font(8));
        row += 4;
    }
    doc.text(59, 8, "Megjegyzés: ", font(8));
    doc.text(59, 25, s.megj, font(8, true));

    // Every column title is padded to a fixed number of characters, so the single text line lines
    // up with the item columns. The first, fourth and fifth widths differ between PDF and printer
    // output.
    const auto pad = [](const char *text, int width) { return QString::fromUtf8(text).leftJustified(width); };
    doc.text(64, 8,
             pad("SzJ.", pdf ? 22 : 16) + pad("Megnevezés", 75) + pad("Áfa %", 16) + pad("Mennyiség", pdf ? 36 : 38) +
                 pad("Egységár", pdf ? 16 : 18) + pad("Nettó érték", 19) + pad("Áfa összeg", 21) +
                 QStringLiteral("Bruttó érték"),
             font(7, true));
    // The rule under the column titles is drawn at row 68 for printer output and at row 66 for
    // PDF.
    doc.rule(at(68, 66), 8, 200, 0.2);
}

}  // namespace kelvos
