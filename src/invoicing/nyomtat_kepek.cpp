// Pictures of our own for invoices and slips, drawn with shapes only (so
// they can be made without a screen), and the sample footer texts.
#include "invoicing/nyomtat_kepek.h"

#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace kelvos {

namespace {

constexpr int kDotsPerMm = 10;

// The path of the picture; when nothing of that name exists, it is drawn
// (width x height millimetres) and saved there first.
QString pictureAt(const QString &path, int widthMm, int heightMm, const std::function<void(QPainter &)> &draw)
{
    if (QFileInfo::exists(path))
        return path;
    QImage image(widthMm * kDotsPerMm, heightMm * kDotsPerMm, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(kDotsPerMm, kDotsPerMm);
        draw(p);
    }
    // JPEG at a good quality; PNG at its default (best) compression.
    image.save(path, nullptr, path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ? 90 : -1);
    return path;
}

void drawLogo(QPainter &p)
{
    // A blue disc with three white cable waves and a red signal dot.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 60, 140));
    p.drawEllipse(QRectF(1.5, 3, 24, 24));
    QPen wave(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap);
    p.setPen(wave);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        QPainterPath path;
        const double y = 10 + i * 5;
        path.moveTo(5, y);
        path.cubicTo(9, y - 3, 13, y + 3, 17, y);
        path.cubicTo(19, y - 1.5, 21, y - 1.5, 22.5, y);
        p.drawPath(path);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 30, 40));
    p.drawEllipse(QRectF(19.5, 5.5, 3, 3));
}

// A white field with a thin outline where the slip's data goes.
void field(QPainter &p, double col, double row, double width, double height)
{
    p.setPen(QPen(QColor(120, 140, 120), 0.15));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(col, row, width, height));
}

// The TAKSZÖV slip's form, 200 x 87 mm, placed at page column 6 and row 205:
// receipt, cheque and counterfoil in a pale green, split by perforations.
void drawTakszovForm(QPainter &p)
{
    p.fillRect(QRectF(0, 0, 200, 87), QColor(226, 242, 226));
    QPen perforation(QColor(90, 110, 90), 0.3, Qt::DashLine);
    p.setPen(perforation);
    p.drawLine(QPointF(60, 0), QPointF(60, 87));
    p.drawLine(QPointF(124, 0), QPointF(124, 87));
    // Amounts, words, due date and barcode band (page columns minus 6, rows minus 205).
    field(p, 2, 5, 30, 6);
    field(p, 63, 5, 28, 6);
    field(p, 2, 14, 56, 12);
    field(p, 63, 14, 59, 8);
    field(p, 2, 28, 28, 6);
    field(p, 63, 25, 33, 10);
    field(p, 97, 25, 26, 14);
    field(p, 142, 10, 56, 12);
    // Name and address blocks of payer and payee.
    field(p, 1, 42, 56, 17);
    field(p, 63, 44, 59, 10);
    field(p, 128, 49, 70, 19);
    field(p, 1, 65, 56, 10);
    // A colour band at the foot, as the bank's form has.
    p.fillRect(QRectF(0, 82, 200, 5), QColor(60, 130, 80));
}

// The post's yellow cheque, 210 x 108 mm, placed at page row 191.
void drawYellowForm(QPainter &p)
{
    p.fillRect(QRectF(0, 0, 210, 108), QColor(255, 232, 120));
    p.setPen(QPen(QColor(150, 110, 20), 0.3, Qt::DashLine));
    p.drawLine(QPointF(66, 0), QPointF(66, 108));
    p.drawLine(QPointF(153, 0), QPointF(153, 108));
    p.setPen(QPen(QColor(200, 90, 20), 0.25));
    p.setBrush(QColor(255, 248, 215));
    // Amount, words, due date, payer identifier and address fields (rows minus 191).
    for (const QRectF &r : {QRectF(3, 8, 58, 8), QRectF(68, 8, 83, 8), QRectF(4, 19, 58, 13), QRectF(69, 19, 82, 13),
                            QRectF(34, 38, 28, 7), QRectF(67, 41, 40, 8), QRectF(6, 55, 58, 20),
                            QRectF(141, 55, 66, 19), QRectF(155, 13, 53, 14)})
        p.drawRect(r);
    p.fillRect(QRectF(0, 100, 210, 8), QColor(230, 190, 60));
}

void writeText(const QString &path, const char *utf8)
{
    if (QFileInfo::exists(path))
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(utf8);
}

}  // namespace

QString cegesLogoKep(bool png)
{
    return pictureAt(homePath(png ? "ceges.png" : "ceges.jpg"), 27, 30, drawLogo);
}

QString csekkKep()
{
    return pictureAt(homePath("csekk.png"), 200, 87, drawTakszovForm);
}

QString sargaCsekkMintaKep()
{
    return pictureAt(drivePath("sargacsekk_minta.jpg"), 210, 108, drawYellowForm);
}

void szamlaSzovegekPotlasa()
{
    writeText(homePath("SZAMLA.TXT"),
              "Kérjük, a számla összegét a fizetési határidőig egyenlítse ki; késedelmes fizetés esetén "
              "késedelmi kamatot számítunk fel.\r\n"
              "Hibabejelentés és ügyintézés: ügyfélszolgálatunkon munkanapokon 8 és 16 óra között.\r\n");
    writeText(homePath("SZAMLA2.TXT"), "Köszönjük, hogy minket választott!\r\n");
}

}  // namespace kelvos
