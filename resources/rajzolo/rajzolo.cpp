// Draws the pictures of the main window into resources/Kepek. They are our
// own drawings; run this again after changing it:
//   g++ -std=c++20 -fPIC rajzolo.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/rajzolo
//   QT_QPA_PLATFORM=offscreen /tmp/rajzolo ../Kepek
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {

// Sizes the font in pixels rather than points, so text heights match the fixed image sizes on any
// screen. It is bold unless asked otherwise, as the subtitle under the background title is.
QFont font(int pixels, bool bold = true)
{
    QFont f("Liberation Sans");
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QImage canvas(int w, int h)
{
    // Premultiplied ARGB keeps an alpha channel, so after the transparent fill only what is drawn
    // is opaque in the saved PNG, and the corners outside the rounded frames stay see-through.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A warning triangle with an exclamation mark.
void triangle(QPainter &p, QRectF box, QColor fill)
{
    QPainterPath path;
    path.moveTo(box.center().x(), box.top());
    path.lineTo(box.right(), box.bottom());
    path.lineTo(box.left(), box.bottom());
    path.closeSubpath();
    p.setPen(QPen(QColor(60, 20, 0), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
    p.setPen(QColor(40, 20, 0));
    // The mark is 70% of the triangle's height and its box starts 20% lower, so it sits in the
    // wide lower part. For alert's 25 px box that gives a 17 px font centred between y 10 and 30.
    p.setFont(font(int(box.height() * 0.7)));
    p.drawText(box.adjusted(0, box.height() * 0.2, 0, 0), Qt::AlignCenter, "!");
}

QImage alert()
{
    QImage img = canvas(170, 35);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 35);
    g.setColorAt(0, QColor(255, 120, 60));
    g.setColorAt(1, QColor(200, 30, 20));
    p.setPen(QPen(QColor(120, 10, 10), 1));
    p.setBrush(g);
    // The half-pixel offset puts the 1 px border on pixel centres so it stays sharp; 169 by 34
    // keeps it inside the 170 by 35 canvas.
    p.drawRoundedRect(QRectF(0.5, 0.5, 169, 34), 7, 7);
    triangle(p, QRectF(7, 5, 28, 25), QColor(255, 220, 60));
    p.setPen(Qt::white);
    p.setFont(font(15));
    p.drawText(QRectF(40, 0, 126, 35), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8("ESEMÉNYEK!"));
    return img;
}

// A database drum with a red cross over it.
void drum(QPainter &p, QRectF box)
{
    // ry is the half-height of each ellipse face, 14% of the box height: 3.78 px for dbError's 27
    // px box.
    const double ry = box.height() * 0.14;
    p.setPen(QPen(QColor(30, 30, 40), 1.2));
    // Slices are painted bottom first, so each upper slice's lid covers the seam of the one below.
    for (int i = 2; i >= 0; --i) {
        // Each straight part is a third of the height left after one ellipse, plus room for both
        // caps. With 27 px: straight 6.48, slice 14.04, tops at 4, 10.48 and 16.96, so the lowest
        // ends at 31, the box's bottom.
        const double top = box.top() + i * (box.height() - 2 * ry) / 3.0;
        const QRectF slice(box.left(), top, box.width(), (box.height() - 2 * ry) / 3.0 + 2 * ry);
        QLinearGradient g(slice.left(), 0, slice.right(), 0);
        g.setColorAt(0, QColor(150, 160, 180));
        g.setColorAt(0.5, QColor(230, 235, 245));
        g.setColorAt(1, QColor(120, 130, 150));
        QPainterPath body;
        body.moveTo(slice.left(), slice.top() + ry);
        body.lineTo(slice.left(), slice.bottom() - ry);
        body.arcTo(QRectF(slice.left(), slice.bottom() - 2 * ry, slice.width(), 2 * ry), 180, 180);
        body.lineTo(slice.right(), slice.top() + ry);
        body.arcTo(QRectF(slice.left(), slice.top(), slice.width(), 2 * ry), 0, -180);
        p.setBrush(g);
        p.drawPath(body);
        p.setBrush(QColor(215, 222, 235));
        p.drawEllipse(QRectF(slice.left(), slice.top(), slice.width(), 2 * ry));
    }
    // The cross is drawn after every slice, so it lies on top of the drum.
    p.setPen(QPen(QColor(230, 20, 20), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(box.topLeft() + QPointF(2, 4), box.bottomRight() - QPointF(2, 2));
    p.drawLine(box.topRight() + QPointF(-2, 4), box.bottomLeft() + QPointF(2, -2));
}

QImage dbError()
{
    QImage img = canvas(336, 35);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 35);
    g.setColorAt(0, QColor(90, 10, 20));
    g.setColorAt(1, QColor(150, 20, 30));
    p.setPen(QPen(QColor(255, 200, 60), 1.5));
    p.setBrush(g);
    // The 1.5 px pen is offset by half its width, so the whole stroke stays inside the 336 by 35
    // canvas.
    p.drawRoundedRect(QRectF(0.75, 0.75, 334.5, 33.5), 6, 6);
    drum(p, QRectF(9, 4, 24, 27));
    p.setPen(QColor(255, 230, 120));
    p.setFont(font(16));
    p.drawText(QRectF(44, 0, 288, 35), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromUtf8("ADATBÁZIS HIBA – újrapróbálkozás..."));
    return img;
}

QImage help()
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre sits up and left of the circle's centre (32, 32), which gives the ball
    // a highlight.
    QRadialGradient g(QPointF(24, 22), 40);
    g.setColorAt(0, QColor(120, 170, 255));
    g.setColorAt(1, QColor(20, 60, 170));
    p.setPen(QPen(QColor(10, 30, 90), 2));
    p.setBrush(g);
    p.drawEllipse(QRectF(3, 3, 58, 58));
    p.setPen(Qt::white);
    p.setFont(font(44));
    p.drawText(QRectF(3, 5, 58, 58), Qt::AlignCenter, "?");
    return img;
}

// The background: the window colour in a soft gradient, with the waves of a
// transmitter and a coaxial cable running across.
QImage background()
{
    const int w = 1280, h = 800;
    // No alpha is needed here, and the gradient fill below covers every pixel of the image.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(w * 0.5, h * 0.45), w * 0.75);
    g.setColorAt(0, QColor(236, 239, 200));
    g.setColorAt(1, QColor(190, 196, 130));
    p.fillRect(img.rect(), g);

    const QPointF mast(w * 0.72, h * 0.62);
    // Radii run from 55 to 495 px while alpha falls from 64 to 16 and the pen from 5.6 to 2.4, so
    // the waves fade outward.
    for (int i = 1; i <= 9; ++i) {
        const double r = 55.0 * i;
        QColor c(110, 120, 60, 70 - i * 6);
        p.setPen(QPen(c, 6 - i * 0.4));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree: each arc runs from 20° to 160°, above the
        // mast.
        p.drawArc(QRectF(mast.x() - r, mast.y() - r, 2 * r, 2 * r), 20 * 16, 140 * 16);
    }
    // The mast.
    p.setPen(QPen(QColor(95, 100, 55, 150), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(mast, QPointF(mast.x() - 40, h * 0.95));
    p.drawLine(mast, QPointF(mast.x() + 40, h * 0.95));
    p.drawLine(QPointF(mast.x() - 27, h * 0.78), QPointF(mast.x() + 27, h * 0.78));
    p.setBrush(QColor(95, 100, 55, 170));
    p.drawEllipse(mast, 9, 9);

    // The cable: a thick curve with its inner conductor.
    QPainterPath cable;
    // The start lies left of the image, so the curve's round cap stays out of sight.
    cable.moveTo(-20, h * 0.88);
    cable.cubicTo(w * 0.25, h * 0.70, w * 0.35, h * 1.02, w * 0.62, h * 0.86);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(80, 90, 50, 110), 16, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);
    // A thin light stroke over the same path draws the inner conductor.
    p.setPen(QPen(QColor(235, 238, 205, 140), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);

    p.setPen(QColor(120, 128, 70, 120));
    QFont f = font(120);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 12);
    p.setFont(f);
    p.drawText(QRectF(0, h * 0.16, w, 160), Qt::AlignHCenter | Qt::AlignVCenter, "KELVOS");
    p.setFont(font(28, false));
    p.drawText(QRectF(0, h * 0.16 + 150, w, 40), Qt::AlignHCenter | Qt::AlignVCenter,
               QString::fromUtf8("kábeltelevízió • internet • telefon"));
    return img;
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The output directory comes from the first argument; without one, the current directory is
    // used.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // The && chain stops at the first failed save, so the later pictures are not written and the
    // exit status is 1.
    bool ok = alert().save(dir + "/alert.png") && dbError().save(dir + "/db_error.png")
              && help().save(dir + "/sugo.png") && background().save(dir + "/Hatter.png");
    return ok ? 0 : 1;
}
