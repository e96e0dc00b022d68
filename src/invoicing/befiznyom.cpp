/*
 * Builds the payment receipt as a print::Document. payment looks up the B row in the live ledger
 * and then in the archive, CEGFEJLEC draws the letterhead, and the text helpers format the balance
 * and cash-rounding lines. The balance comes from the server function F_Egyenleg at print time,
 * not at payment time. BEFIZNYOM is the desk entry point: it takes the selected number from the
 * account grid, asks for a printer and sends the document. befizetesPicturePath draws a default
 * picture whenever the file is missing.
 */
#include "invoicing/befiznyom.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "data/gridprint.h"
#include "data/sqlfunc.h"
#include "desk/befiz_accountpage.h"
#include "desk/pult.h"
#include "invoicing/befizment.h"
#include "invoicing/cegfejlec.h"
#include "invoicing/egyenleg.h"
#include "invoicing/invoicemodel.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kelvos {

namespace {

QString number(double value)
{
    return QString::fromStdString(NUMTEXT(value));
}

std::optional<Row> payment(const QString &biz)
{
    // The live table is tried first, so a number found in both tables returns the live row. Bizft
    // is db * ft, the row's total.
    for (const char *table : {"invoices", "invoices_archive"}) {
        Result r = SQL(std::string("Select sub_id, biz as Biz, datum as Datum, db_time as Created, db * ft as Bizft, "
                                   "megj as Megj, tipus as Tipus from ")
                       + table + " where jel='B' and biz=" + sqlQuote(biz.toStdString()));
        if (r.LASTREC() > 0)
            return r.GETROW(1);
    }
    return std::nullopt;
}

// "yyyy-mm-dd hh:mm:ss" as "yyyy.mm.dd. hh:mm:ss".
QString createdText(const Value &created)
{
    // A date value is converted to text first. The split needs a space between day and time; text
    // with no space is taken entirely as the day, and the time is left empty.
    const QString text = QString::fromStdString(created.isDate() ? ANY2STR(created) : created.trimmed());
    const QString day = text.section(' ', 0, 0), time = text.section(' ', 1);
    return QString(day).replace('-', '.') + ". " + time;
}

// Our own picture: a stack of banknotes and a few coins in a rounded frame.
void drawBefizetesPicture(const QString &path)
{
    // The picture is drawn at 900x600: three notes, each offset 40 px from the last, and four
    // coins stacked 26 px apart.
    QImage image(900, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 160, 175), 6));
    p.drawRoundedRect(QRectF(20, 20, 860, 560), 40, 40);
    for (int i = 0; i < 3; ++i) {
        const QRectF note(140 + i * 40, 150 + i * 40, 420, 220);
        p.setPen(QPen(QColor(40, 90, 60), 4));
        p.setBrush(QColor(170 + i * 20, 215, 180 + i * 10));
        p.drawRoundedRect(note, 16, 16);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(note.center(), 60, 60);
    }
    p.setPen(QPen(QColor(150, 110, 20), 4));
    for (int i = 0; i < 4; ++i) {
        p.setBrush(QColor(235, 190 - i * 10, 70));
        p.drawEllipse(QPointF(690, 430 - i * 26), 90, 36);
    }
    p.end();
    image.save(path, "JPG", 85);
}

}  // namespace

QString befizetesPicturePath()
{
    const QString path = homePath("befizetes.jpg");
    // The picture is drawn only when the file is absent, so a befizetes.jpg placed there by the
    // user is kept.
    if (!QFileInfo::exists(path))
        drawBefizetesPicture(path);
    return path;
}

QString befizEgyenlegSzoveg(double balance, const QDate &today)
{
    // The sign is dropped from the printed number. A balance of -1200 prints 1200 with TARTOZÁS!,
    // a positive one prints túlfizetés!, and 0 prints plain 0 Ft.
    const double forint = egyenlegForint(balance);
    const QString start = QStringLiteral("Az ön egyenlege ") + today.toString("yyyy.MM.dd") + "-n: ";
    if (forint == 0)
        return start + "0 Ft";
    if (forint > 0)
        return start + number(forint) + " Ft túlfizetés!";
    return start + number(-forint) + " Ft TARTOZÁS!";
}

QString befizKerekitesSzoveg(double amount)
{
    const double rounded = KEREKIT5FORINTRA(amount);
    // This is an exact comparison. Only an amount already on a 5-forint step returns empty text,
    // which leaves the receipt's rounding line blank.
    if (rounded == amount)
        return {};
    return "Befizetve: " + number(rounded) + " Ft, kerekítés: " + number(BEFIZKEREKITES(amount)) + " Ft";
}

std::optional<print::Document> befizNyomDocument(const QString &biz, const QDateTime &now)
{
    using print::Align;
    using print::font;
    const std::optional<Row> row = payment(biz.trimmed());
    if (!row)
        return std::nullopt;
    // sub_id is read as a number and turned back into text for the SQL call and the letterhead.
    const std::string subId = NUMTEXT(row->num("sub_id"));
    const double amount = row->num("Bizft");
    // The balance is read at print time, so reprinting later shows the later balance.
    const double balance = SQL("Select F_Egyenleg(" + subId + ") as egyenleg").GETROW(1).num("egyenleg");
    const QString created = createdText(row->FIELDGET("Created"));
    const QString today = now.date().toString("yyyy.MM.dd");

    print::Document doc(QStringLiteral("Befizetés"));
    doc.newPage();
    // The returned row of CEGFEJLEC is not used. The payment lines sit at fixed rows starting at
    // 75.
    CEGFEJLEC(doc, subId, QStringLiteral("Befizetés"), QStringLiteral("Bizonylat száma: ") + biz.trimmed());
    doc.text(75, 200,
             created + QString(4, ' ') + QString::fromStdString(row->text("Megj")).trimmed() + QString(5, ' ')
                 + QString::fromStdString(PICTURE(amount, G.FTPIC.toStdString())) + "  Ft",
             font(9), Align::Right);
    doc.rule(80, 5, 200);
    // The words use the amount rounded to whole forints, while the figure above is formatted with
    // G.FTPIC.
    doc.text(82, 200, "Azaz, " + QString::fromStdString(FTKI(ROUND(amount, 0))) + " Ft", font(7, false, true),
             Align::Right);
    doc.text(85, 10, befizEgyenlegSzoveg(balance, now.date()), font(8, true));
    doc.text(90, 200, befizKerekitesSzoveg(amount), font(8), Align::Right);
    doc.text(95, 200, "KÖSZÖNJÜK A BEFIZETÉST !", font(9), Align::Right);
    doc.rule(120, 150, 200);
    doc.text(122, 175, "Aláírás", font(8));
    doc.image(130, 15, 120, 180, befizetesPicturePath());
    doc.rule(278, 10, 200);
    doc.text(280, 10, "Befizetve: " + created + ", Nyomtatva: " + today + " " + now.time().toString("hh:mm:ss"),
             font(9, false, true));
    doc.text(280, 170, G.PROGNEV, font(9, false, true));
    return doc;
}

void BEFIZNYOM()
{
    // An empty value means no payment is selected in the grid.
    const QString biz = accountSelectedCell(QStringLiteral("Grid_Befiz"), BefizBiz);
    if (biz.isEmpty()) {
        ui::MSGBOX(QStringLiteral("Válassz nyomtatandó befizetést!"), QStringLiteral("Hiba"), ui::Icon::Error);
        return;
    }
    const QString printer = choosePrinter();
    // Cancelling the printer choice ends the action without a message.
    if (printer.isEmpty())
        return;
    // A number missing from both tables prints nothing and shows no message.
    if (const std::optional<print::Document> doc = befizNyomDocument(biz, pultNow()))
        announcePrint(print::printDocument(*doc, printer, false));
}

}  // namespace kelvos
