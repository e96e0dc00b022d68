// The TAKSZÖV slip and the yellow cheque, every text at its row and column.
#include "invoicing/csekk.h"

#include "data/bproci.h"
#include "data/eventlog.h"
#include "data/sqlfunc.h"
#include "invoicing/nyomtat_kepek.h"
#include "invoicing/szlanyom_resz.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <QDate>
#include <QFile>

#include <stdexcept>

namespace kelvos {

namespace {

using print::Align;
using print::font;
using szlanyom::ceg;
using szlanyom::idSzoveg;

// The barcode under the TAKSZÖV slip's amount: narrow 0.2 mm, wide 0.5 mm, 6 mm high.
constexpr double kVonalKeskeny = 0.2;
// Ratio of a wide bar to a narrow one: 0.2 * 2.5 gives the 0.5 mm wide bar.
constexpr double kVonalArany = 2.5;
constexpr double kVonalMagas = 6;

// The payer as a slip prints it (residence address).
struct Befizeto {
    // irszVaros and utcaHsz are the combined address lines. irsz and varos are the separate
    // postcode and city, from entries 5 and 6 of UGYFELADAT.
    QString id, luhn, nev, nev2, irszVaros, utcaHsz, irsz, varos;
};

QString q(const std::string &text)
{
    return QString::fromStdString(trim(text));
}

// The payer of the slip; throws when the subscriber cannot go on a slip, so
// that the slip's failure handling logs why.
Befizeto befizeto(const std::string &subId)
{
    const std::vector<std::string> u = UGYFELADAT(subId);
    // An empty id field means UGYFELADAT found no subscriber. Throwing lets csekkProbal log the
    // reason instead of printing a blank slip.
    if (u[2].empty())
        throw std::runtime_error("Nincs ilyen előfizető: " + subId);
    Befizeto b;
    b.id = q(u[2]);
    // SUBID2LUHN returns empty text when the id does not fit, and that case also becomes a logged
    // failure.
    b.luhn = QString::fromStdString(SUBID2LUHN(b.id.toLongLong()));
    if (b.luhn.isEmpty())
        throw std::runtime_error("Az előfizető azonosítója nem fér el hat számjegyen, nincs befizetőazonosítója: " +
                                 subId);
    b.irszVaros = q(u[0]);
    b.utcaHsz = q(u[1]);
    b.nev = q(u[3]);
    b.nev2 = q(u[4]);
    b.irsz = q(u[5]);
    b.varos = q(u[6]);
    return b;
}

QString hatarido(const QString &dueDate)
{
    // Without a due date the slip uses today plus eight days, in the dotted form.
    return dueDate.trimmed().isEmpty() ? QDate::currentDate().addDays(8).toString(QStringLiteral("yyyy.MM.dd"))
                                       : dueDate.trimmed();
}

// A slip that could not be printed: the event log and "CsekkNyomt.log".
void csekkHiba(const std::string &subId, const QString &reason)
{
    // The failure goes to the event log first. If the log file cannot be opened, the event log
    // entry is the only record.
    ESEMENYNAPLO("CsekkNyomt()",
                 "TRY: Nem sikerült csekket nyomtatni a számlára. CsekkNyomt.log -ban olvasható a hiba oka.", subId,
                 "error");
    QFile log(homePath("CsekkNyomt.log"));
    if (!log.open(QIODevice::Append))
        return;
    const QString id = QString::fromStdString(subId);
    // Each failure appends two lines carrying the same reason, followed by a "-" separator line,
    // all with CRLF endings.
    log.write((QStringLiteral("Ole2TxtError: [sub_id: ") + id + QStringLiteral("]: ") + reason + QStringLiteral("\r\n") +
               QStringLiteral("oErr:description: [sub_id: ") + id + QStringLiteral("]: ") + reason +
               QStringLiteral("\r\n-\r\n"))
                  .toUtf8());
}

// Runs the drawing with the payer. Any std::exception from befizeto or from the drawing is logged
// and turned into false, so none reaches the caller.
template <class Draw>
bool csekkProbal(const std::string &subId, Draw draw)
{
    try {
        draw(befizeto(subId));
        return true;
    } catch (const std::exception &e) {
        csekkHiba(subId, QString::fromUtf8(e.what()));
        return false;
    }
}

void takszov(print::Document &doc, const Befizeto &p, double amount, const QString &remark, const QString &dueDate,
             bool pdf)
{
    // pdf picks the second row value and paper the first. For example, the amount sits at row 212
    // on paper and 215 in a PDF.
    const auto at = [pdf](double printer, double inPdf) { return pdf ? inPdf : printer; };
    doc.image(205, 6, 87, 200, csekkKep());

    const QString osszeg = QStringLiteral("***") + csekkOsszeg(amount) + QStringLiteral(" Ft***");
    const QString szoveg = csekkSzoveg(amount);
    doc.text(at(212, 215), 37, osszeg, font(9, true), Align::Right);
    // Long words go on two lines, split at the first "-" (which both lines keep).
    const qsizetype kotojel = szoveg.indexOf(u'-');
    // Text over 36 characters that contains no hyphen stays on one line.
    if (szoveg.size() > 36 && kotojel >= 0) {
        doc.text(at(221, 223), 9, szoveg.left(kotojel + 1), font(7, false, true));
        doc.text(at(225, 227), 9, szoveg.mid(kotojel) + QStringLiteral(" forint"), font(7, false, true));
    } else {
        doc.text(at(221, 223), 9, szoveg + QStringLiteral(" forint"), font(7, false, true));
    }
    // The second copy of the amount and the words, at columns 96 and 71, is never split.
    doc.text(at(212, 215), 96, osszeg, font(9, true), Align::Right);
    doc.text(at(220, 223), 71, szoveg + QStringLiteral(" forint"), font(7, false, true));
    doc.text(at(235, 240), 10, hatarido(dueDate), font(10));

    // Code 39 of "ID" + six digits; its text centred under the bars.
    const QString id = idSzoveg(p.id);
    const double barRow = at(232, 241), barCol = at(70, 71);
    doc.barcode(barRow, barCol, kVonalMagas, id, kVonalKeskeny, kVonalArany);
    // In Code 39, each character and each of the two asterisks has six narrow and three wide
    // elements, with one narrow gap between characters. For an 8-character id this gives 10 * (1.2
    // + 1.5) + 9 * 0.2 = 28.8, so the text is centred 14.4 to the right of barCol.
    const double barWidth = (id.size() + 2) * (6 * kVonalKeskeny + 3 * kVonalKeskeny * kVonalArany) +
                            (id.size() + 1) * kVonalKeskeny;
    doc.text(barRow + kVonalMagas + 0.5, barCol + barWidth / 2, u'*' + id + u'*', font(6), Align::Center);

    doc.text(at(236, 239), 105, "Befizetőazonosító:", font(8));
    doc.text(at(239, 243), 105, QStringLiteral("IDS") + p.luhn, font(10, true));
    doc.text(at(232, 235), 105, QStringLiteral("Ügyfélszám: ") + id, font(9, true, true));
    doc.text(at(217, 220), 150, "Megjegyzés:", font(8));
    doc.text(at(222, 224), 150, remark, font(7));

    const QString irszVaros = p.irsz + u' ' + p.varos;
    // These are the rows of the four payer lines on the left stub. The copy at column 135 prints
    // the first two lines at 9 point and the rest at 8.
    const double bal[] = {at(249, 252), at(254, 255), at(258, 260), at(261, 263)};
    const QString adatok[] = {p.nev, p.nev2, irszVaros, p.utcaHsz};
    for (int i = 0; i < 4; ++i)
        doc.text(bal[i], 8, adatok[i], font(7, true));
    doc.text(at(251, 254), 70, ceg(0), font(8, true));
    doc.text(at(256, 259), 70, ceg(1), font(8, true));
    const double jobb[] = {at(256, 258), at(260, 262), at(265, 268), at(269, 272)};
    for (int i = 0; i < 4; ++i)
        doc.text(jobb[i], 135, adatok[i], font(i < 2 ? 9 : 8, true));
    doc.text(at(272, 275), 8, ceg(0), font(8));
    doc.text(at(276, 279), 8, ceg(1), font(8));
}

void sarga(print::Document &doc, const Befizeto &p, double amount, const QString &dueDate,
           const QString &invoiceNumber, int mode)
{
    // Modes 0 and 1 leave out the sample background; any other mode prints it underneath the text.
    if (mode != 0 && mode != 1)
        doc.image(191, 0, 108, 210, sargaCsekkMintaKep());
    const QString osszeg = QStringLiteral("***") + csekkOsszeg(amount) + QStringLiteral("***");
    // FTKICSEKK splits the rounded amount into two word lines. On both halves an asterisk goes
    // before the first line and after the second.
    const auto [felso, egyes] = FTKICSEKK(ROUND(amount, 0));
    const QString due = hatarido(dueDate);
    const QString id = idSzoveg(p.id);
    for (double col : {4.0, 69.0})
        doc.text(200.4, col, osszeg, font(12));
    for (double col : {6.0, 71.0}) {
        doc.text(212, col + 0, u'*' + QString::fromStdString(felso), font(7, true));
        doc.text(218, col + 0, QString::fromStdString(egyes) + u'*', font(7, true));
    }
    doc.text(231, 36, due, font(9, true));
    doc.text(235, 37, id, font(8, true));
    doc.text(234, 69, p.luhn, font(12));

    // The name, city and street are upper-cased with the Hungarian rules before being laid out.
    const QString nev = QString::fromStdString(huUpper((p.nev + u' ' + p.nev2).trimmed().toStdString()));
    const QStringList sorok = sargaCsekkNevSorok(nev, QString::fromStdString(huUpper(p.varos.toStdString())),
                                                 QString::fromStdString(huUpper(p.utcaHsz.toStdString())));
    for (int i = 0; i < sorok.size(); ++i) {
        doc.text(248 + 4 * i, 8, sorok[i], font(8, true));
        doc.text(248 + 4 * i, 143, sorok[i], font(8, true));
    }
    // The postcode is the first four characters of the combined postcode-and-city line.
    const QString irsz = p.irszVaros.left(4);
    doc.text(261, 10.5, irsz, font(9, true));
    doc.text(264, 143, irsz, font(9, true));
    doc.text(206.3, 157, QStringLiteral("Azon: ") + id, font(8));
    doc.text(210.3, 157, QStringLiteral("Fiz.hat: ") + due, font(8));
    doc.text(214.3, 157, QStringLiteral("Számlaszám: ") + invoiceNumber, font(8));
}

}  // namespace

QString csekkOsszeg(double amount)
{
    // The amount is rounded to whole forints and printed with no separators: 1234.6 gives 1235.
    return QString::number(qlonglong(ROUND(amount, 0)));
}

QString csekkSzoveg(double amount)
{
    const std::string words = FTKI(ROUND(amount, 0));
    // Empty text from FTKI is printed as nulla.
    return words.empty() ? QStringLiteral("nulla") : QString::fromStdString(words);
}

QStringList sargaCsekkNevSorok(const QString &name, const QString &city, const QString &street)
{
    constexpr int kSzeles = 30;
    // A name of up to 30 characters gets its own line, and city and street get one each.
    if (name.size() <= kSzeles)
        return {name, city, street};
    // A longer name breaks at the last space within its first 30 characters, or hard at 30 when
    // there is none; a space at position 0 also counts as none. The rest is cut to 30, and city
    // and street share the third line. Example: a 40-character name with a space at 22 gives 22
    // characters, then the remaining 17.
    const qsizetype blank = name.left(kSzeles).lastIndexOf(u' ');
    const QString elso = blank > 0 ? name.left(blank) : name.left(kSzeles);
    const QString maradek = (blank > 0 ? name.mid(blank + 1) : name.mid(kSzeles)).trimmed();
    return {elso.trimmed(), maradek.left(kSzeles).trimmed(), city + QStringLiteral(", ") + street};
}

bool CSEKKNYOMT(print::Document &doc, const std::string &subId, double amount, const QString &remark,
                const QString &dueDate, bool pdf)
{
    // Returns false after logging when the payer cannot be built or the drawing throws.
    return csekkProbal(subId, [&](const Befizeto &p) { takszov(doc, p, amount, remark, dueDate, pdf); });
}

bool POSTAICSEKKNYOMT(print::Document &doc, const std::string &subId, double amount, const QString &,
                      const QString &dueDate, const QString &invoiceNumber, int mode)
{
    // Failure handling is the same as in CSEKKNYOMT.
    return csekkProbal(subId, [&](const Befizeto &p) { sarga(doc, p, amount, dueDate, invoiceNumber, mode); });
}

}  // namespace kelvos
