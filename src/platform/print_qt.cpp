/*
 * Draws the page model with QPainter onto a QPrinter, both for real printers and for the print
 * preview. paintDocument opens the painter, derives dots per millimetre from the printer
 * resolution and hands each page to a PagePainter. The PagePainter maps row and column to device
 * points and draws each item type. Fonts come from the same files and width tables as the PDF
 * renderer, so alignment and underlines land in the same places.
 */
#include "platform/print_qt.h"

#include "platform/print_code39.h"
#include "platform/print_fonts.h"
#include "platform/ui.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <map>

namespace kelvos::print {

namespace {

// The family name under which Qt knows a font file (registered on first use).
QString familyOf(const QString &file)
{
    static std::map<QString, QString> families;
    auto it = families.find(file);
    if (it == families.end()) {
        // A file that cannot be registered, including an empty path, gives id -1 and an empty
        // family, and that result is cached as well.
        const int id = QFontDatabase::addApplicationFont(file);
        const QStringList names = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        it = families.emplace(file, names.value(0)).first;
    }
    return it->second;
}

QFont qtFont(const Font &font)
{
    QFont qf(familyOf(fontFile(font)));
    qf.setPointSizeF(font.size);
    qf.setBold(font.bold);
    qf.setItalic(font.italic);
    // Widths must add up exactly as in the PDF renderer and in measurements.
    qf.setKerning(false);
    qf.setHintingPreference(QFont::PreferNoHinting);
    qf.setStyleStrategy(QFont::PreferOutline);
    return qf;
}

class PagePainter {
public:
    PagePainter(QPainter &painter, double dotsPerMm)
        : p_(painter)
        , k_(dotsPerMm)
    {
    }

    void draw(const Text &text);
    void draw(const Line &line);
    void draw(const Rect &rect);
    void draw(const Image &image);
    void draw(const Barcode &barcode);

private:
    // Row becomes y and column becomes x, both scaled by k_ dots per millimetre.
    QPointF at(double row, double col) const { return {col * k_, row * k_}; }
    // A flat cap ends a line exactly at its end points instead of half a pen width beyond them.
    QPen pen(double widthMm) const { return QPen(Qt::black, widthMm * k_, Qt::SolidLine, Qt::FlatCap); }

    QPainter &p_;
    double k_;
};

void PagePainter::draw(const Text &text)
{
    if (text.text.isEmpty())
        return;
    // The width is measured even for left alignment because the underline needs it; a missing font
    // measures 0.
    const double width = textWidthMm(text.text, text.font);
    double left = text.col;
    if (text.align == Align::Right)
        left -= width;
    else if (text.align == Align::Center)
        left -= width / 2;
    const double baseline = text.row + ascentMm(text.font);
    p_.setFont(qtFont(text.font));
    p_.setPen(Qt::black);
    // printableText makes the same '?' substitutions as the PDF encoding, so the drawn text
    // matches its measured width.
    p_.drawText(at(baseline, left), printableText(text.text));
    if (text.font.underline) {
        const double under = baseline + text.font.size * 0.1 / kPointsPerMm;
        draw(Line{under, left, under, left + width, text.font.size * 0.05 / kPointsPerMm});
    }
}

void PagePainter::draw(const Line &line)
{
    p_.setPen(pen(line.width));
    p_.drawLine(at(line.row1, line.col1), at(line.row2, line.col2));
}

void PagePainter::draw(const Rect &rect)
{
    const QRectF box(at(rect.row, rect.col), QSizeF(rect.width * k_, rect.height * k_));
    if (rect.filled) {
        p_.fillRect(box, Qt::black);
    } else {
        p_.setPen(pen(rect.lineWidth));
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(box);
    }
}

void PagePainter::draw(const Image &image)
{
    QImage picture;
    // The picture is read from disk at every draw. An unreadable file is skipped just like a
    // missing one.
    if (!QFileInfo::exists(image.path) || !picture.load(image.path))
        return;
    p_.drawImage(QRectF(at(image.row, image.col), QSizeF(image.width * k_, image.height * k_)), picture);
}

void PagePainter::draw(const Barcode &barcode)
{
    // A text that cannot be encoded yields no bars, so nothing is drawn.
    for (const Bar &bar : code39Bars(barcode.text, barcode.narrow, barcode.ratio))
        p_.fillRect(QRectF(at(barcode.row, barcode.col + bar.offset), QSizeF(bar.width * k_, barcode.height * k_)),
                    Qt::black);
}

}  // namespace

void preparePrinter(QPrinter &printer, const Document &document)
{
    printer.setFullPage(true);
    // Full page with zero margins, so millimetres count from the paper's corner, as in the model.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    printer.setDocName(document.jobName());
    if (!document.info.creator.isEmpty())
        printer.setCreator(document.info.creator);
}

void paintPage(QPainter &painter, const Page &page, double dotsPerMm)
{
    PagePainter pagePainter(painter, dotsPerMm);
    for (const Item &item : page.items)
        std::visit([&pagePainter](const auto &it) { pagePainter.draw(it); }, item);
}

bool paintDocument(const Document &document, QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    // Example: at 1200 dpi one millimetre is 1200 / 25.4, about 47.2 dots.
    const double dotsPerMm = printer.resolution() / 25.4;
    const std::vector<Page> &pages = document.pages();
    for (size_t i = 0; i < pages.size(); ++i) {
        // A new page is started only between pages, so a document without pages paints nothing.
        if (i > 0)
            printer.newPage();
        paintPage(painter, pages[i], dotsPerMm);
    }
    return painter.end();
}

int previewDocument(const Document &document, QPrinter &printer)
{
    preparePrinter(printer, document);
    QPrintPreviewDialog dialog(&printer);
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    dialog.setWindowTitle(document.jobName());
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&document](QPrinter *target) { paintDocument(document, *target); });
    return ui::EXEC(dialog);
}

}  // namespace kelvos::print
