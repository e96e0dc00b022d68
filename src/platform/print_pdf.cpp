/*
 * Renders a Document into a PDF file with libharu. writePdf makes a fresh PdfWriter for each file.
 * write sets the metadata, adds one A4 page per model page and sends every item to the draw
 * overload for its type, converting top-left millimetres into bottom-left points. The first error
 * met is kept in error_, and the file is saved only when none was recorded. Fonts and images are
 * loaded once per file, while the current line width and font are tracked per page to skip
 * repeated state changes.
 */
#include "platform/print_pdf.h"

#include "platform/print_code39.h"
#include "platform/print_fonts.h"
#include "platform/text.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <hpdf.h>
#include <malloc.h>

#include <cstdlib>
#include <map>

namespace kelvos::print {

namespace {

void recordError(HPDF_STATUS code, HPDF_STATUS detail, void *data)
{
    // Only the first error is kept, so the message names the cause rather than a follow-on
    // failure. The code is printed as four hex digits.
    auto *error = static_cast<QString *>(data);
    if (error->isEmpty())
        *error = QStringLiteral("PDF hiba %1/%2").arg(code, 4, 16, QLatin1Char('0')).arg(detail);
}

double pt(double mm)
{
    return mm * kPointsPerMm;
}

// Turns the model's top-left millimetres into PDF points (origin bottom-left).
double yPt(double rowMm)
{
    return pt(kPageHeightMm - rowMm);
}

class PdfWriter {
public:
    // error_ is declared before pdf_, so it already exists when its address is handed to libharu
    // as the error handler's data.
    PdfWriter()
        : pdf_(HPDF_New(recordError, &error_))
    {
    }
    ~PdfWriter() { HPDF_Free(pdf_); }
    PdfWriter(const PdfWriter &) = delete;
    PdfWriter &operator=(const PdfWriter &) = delete;

    bool write(const Document &document, const QString &path, const PdfProperties &properties);
    const QString &error() const { return error_; }

private:
    void setInfo(const DocumentInfo &info);
    void setProperties(const PdfProperties &properties);
    void drawPage(const Page &page);
    void draw(const Text &text);
    void draw(const Line &line);
    void draw(const Rect &rect);
    void draw(const Image &image);
    void draw(const Barcode &barcode);
    void setLineWidth(double mm);
    HPDF_Font haruFont(const Font &font);
    HPDF_Image haruImage(const QString &path);

    QString error_;
    HPDF_Doc pdf_;
    HPDF_Page page_ = nullptr;
    double lineWidth_ = -1;
    HPDF_Font pageFont_ = nullptr;
    double pageFontSize_ = 0;
    std::map<QString, HPDF_Font> fonts_;
    std::map<QString, HPDF_Image> images_;
};

bool PdfWriter::write(const Document &document, const QString &path, const PdfProperties &properties)
{
    if (!pdf_) {
        error_ = QStringLiteral("A PDF dokumentum nem hozható létre");
        return false;
    }
    HPDF_SetCompressionMode(pdf_, HPDF_COMP_ALL);
    setInfo(document.info);
    setProperties(properties);
    for (const Page &page : document.pages())
        drawPage(page);
    if (document.pages().empty())
        drawPage(Page());
    // Errors recorded while drawing, such as a missing font, fail the whole write before any file
    // is saved.
    if (!error_.isEmpty())
        return false;
    const QByteArray file = QFile::encodeName(path);
    if (HPDF_SaveToFile(pdf_, file.constData()) != HPDF_OK) {
        if (error_.isEmpty())
            error_ = QStringLiteral("A PDF file nem írható: ") + path;
        return false;
    }
    return true;
}

void PdfWriter::setInfo(const DocumentInfo &info)
{
    const std::pair<HPDF_InfoType, const QString *> fields[] = {
        {HPDF_INFO_TITLE, &info.title},     {HPDF_INFO_SUBJECT, &info.subject},
        {HPDF_INFO_AUTHOR, &info.author},   {HPDF_INFO_CREATOR, &info.creator},
        {HPDF_INFO_KEYWORDS, &info.keywords},
    };
    for (const auto &[type, value] : fields)
        if (!value->isEmpty())
            HPDF_SetInfoAttr(pdf_, type, toCp1250(value->toStdString()).c_str());
}

void PdfWriter::setProperties(const PdfProperties &properties)
{
    if (properties.outlineMode)
        HPDF_SetPageMode(pdf_, HPDF_PAGE_MODE_USE_OUTLINE);
    if (!properties.created.isValid())
        return;
    const QDateTime at = properties.created;
    // Example: at UTC+01:00 the offset is 60 minutes, giving '+', 1 and 0. At UTC-05:30 it is
    // -330, giving '-', 5 and 30. At UTC the indicator is 'Z'.
    const int offsetMinutes = at.offsetFromUtc() / 60;
    HPDF_Date date{};
    date.year = at.date().year();
    date.month = at.date().month();
    date.day = at.date().day();
    date.hour = at.time().hour();
    date.minutes = at.time().minute();
    date.seconds = at.time().second();
    date.ind = offsetMinutes > 0 ? '+' : offsetMinutes < 0 ? '-' : 'Z';
    date.off_hour = std::abs(offsetMinutes) / 60;
    date.off_minutes = std::abs(offsetMinutes) % 60;
    HPDF_SetInfoDateAttr(pdf_, HPDF_INFO_CREATION_DATE, date);
}

void PdfWriter::drawPage(const Page &page)
{
    page_ = HPDF_AddPage(pdf_);
    HPDF_Page_SetSize(page_, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    // Each new page starts with libharu's default graphics state, so the cached line width and
    // font are reset to force them to be set again.
    lineWidth_ = -1;
    pageFont_ = nullptr;
    for (const Item &item : page.items)
        std::visit([this](const auto &it) { draw(it); }, item);
}

HPDF_Font PdfWriter::haruFont(const Font &font)
{
    const QString file = fontFile(font);
    if (file.isEmpty()) {
        if (error_.isEmpty())
            error_ = QStringLiteral("Hiányzó betűtípus: ") + font.name;
        return nullptr;
    }
    // Fonts are cached by file, not by Font, so all sizes of one file share a single embedded
    // font. A failed load is cached as null and is not retried.
    auto it = fonts_.find(file);
    if (it != fonts_.end())
        return it->second;
    const QByteArray encoded = QFile::encodeName(file);
    // HPDF_TRUE embeds the font in the file, unlike the measuring load in print_fonts.cpp.
    const char *name = HPDF_LoadTTFontFromFile(pdf_, encoded.constData(), HPDF_TRUE);
    HPDF_Font haru = name ? HPDF_GetFont(pdf_, name, "CP1250") : nullptr;
    fonts_.emplace(file, haru);
    return haru;
}

void PdfWriter::draw(const Text &text)
{
    if (text.text.isEmpty())
        return;
    HPDF_Font haru = haruFont(text.font);
    if (!haru)
        return;
    const std::string encoded = toCp1250(text.text.toStdString());
    // Left-aligned text needs its width only for an underline.
    const bool measured = text.align != Align::Left || text.font.underline;
    const double width = measured ? textWidthMm(encoded, text.font) : 0;
    double left = text.col;
    if (text.align == Align::Right)
        left -= width;
    else if (text.align == Align::Center)
        left -= width / 2;
    // The row is the top of the line, so the baseline lies one ascent lower.
    const double baseline = text.row + ascentMm(text.font);
    HPDF_Page_BeginText(page_);
    // The font and size stay set on the page between text objects.
    if (haru != pageFont_ || text.font.size != pageFontSize_) {
        HPDF_Page_SetFontAndSize(page_, haru, HPDF_REAL(text.font.size));
        pageFont_ = haru;
        pageFontSize_ = text.font.size;
    }
    HPDF_Page_TextOut(page_, HPDF_REAL(pt(left)), HPDF_REAL(yPt(baseline)), encoded.c_str());
    HPDF_Page_EndText(page_);
    // The underline is drawn after EndText because a path cannot be built inside a text object. It
    // sits a tenth of the size below the baseline and is a twentieth of the size thick.
    if (text.font.underline) {
        const double under = baseline + text.font.size * 0.1 / kPointsPerMm;
        draw(Line{under, left, under, left + width, text.font.size * 0.05 / kPointsPerMm});
    }
}

void PdfWriter::setLineWidth(double mm)
{
    // -1 never equals a real width, so the first line drawn on each page always sets it.
    if (mm != lineWidth_) {
        HPDF_Page_SetLineWidth(page_, HPDF_REAL(pt(mm)));
        lineWidth_ = mm;
    }
}

void PdfWriter::draw(const Line &line)
{
    setLineWidth(line.width);
    HPDF_Page_MoveTo(page_, HPDF_REAL(pt(line.col1)), HPDF_REAL(yPt(line.row1)));
    HPDF_Page_LineTo(page_, HPDF_REAL(pt(line.col2)), HPDF_REAL(yPt(line.row2)));
    HPDF_Page_Stroke(page_);
}

void PdfWriter::draw(const Rect &rect)
{
    // Line width is graphics state and cannot be changed once HPDF_Page_Rectangle has started a
    // path.
    if (!rect.filled)
        setLineWidth(rect.lineWidth);  // only outside a path
    // PDF rectangles are placed by their lower-left corner. Row 10 with height 20 puts that corner
    // 30 mm from the top, so yPt(30) is 267 mm from the bottom, about 756.9 pt.
    HPDF_Page_Rectangle(page_, HPDF_REAL(pt(rect.col)), HPDF_REAL(yPt(rect.row + rect.height)),
                        HPDF_REAL(pt(rect.width)), HPDF_REAL(pt(rect.height)));
    if (rect.filled)
        HPDF_Page_Fill(page_);
    else
        HPDF_Page_Stroke(page_);
}

// JPEG files go in as they are; every other picture is decoded by Qt and
// stored as RGB on a white background.
HPDF_Image PdfWriter::haruImage(const QString &path)
{
    auto it = images_.find(path);
    if (it != images_.end())
        return it->second;
    HPDF_Image haru = nullptr;
    // libharu's handler may write into error_ while loading, so the earlier text is kept in order
    // to undo that below.
    const QString errorBefore = error_;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray data = file.readAll();
        if (data.startsWith("\xFF\xD8")) {
            haru = HPDF_LoadJpegImageFromMem(pdf_, reinterpret_cast<const HPDF_BYTE *>(data.constData()),
                                             HPDF_UINT(data.size()));
        } else {
            QImage image;
            if (image.loadFromData(data)) {
                // Painting onto a white RGB888 image flattens any transparency to white, since the
                // raw loader takes three bytes per pixel.
                QImage rgb(image.size(), QImage::Format_RGB888);
                rgb.fill(Qt::white);
                QPainter(&rgb).drawImage(0, 0, image);
                QByteArray raw;
                raw.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
                // Rows are copied one by one because QImage pads each scanline to a multiple of
                // four bytes, while libharu expects them packed.
                for (int y = 0; y < rgb.height(); ++y)
                    raw.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 3);
                haru = HPDF_LoadRawImageFromMem(pdf_, reinterpret_cast<const HPDF_BYTE *>(raw.constData()),
                                                HPDF_UINT(rgb.width()), HPDF_UINT(rgb.height()),
                                                HPDF_CS_DEVICE_RGB, 8);
            }
        }
    }
    if (!haru) {
        // A picture that cannot be read is left out; the rest of the print goes on.
        HPDF_ResetError(pdf_);
        error_ = errorBefore;
    }
    // Failed paths are cached as null too, so each broken picture is tried only once per file.
    images_.emplace(path, haru);
    return haru;
}

void PdfWriter::draw(const Image &image)
{
    if (!QFileInfo::exists(image.path))
        return;
    if (HPDF_Image haru = haruImage(image.path))
        HPDF_Page_DrawImage(page_, haru, HPDF_REAL(pt(image.col)), HPDF_REAL(yPt(image.row + image.height)),
                            HPDF_REAL(pt(image.width)), HPDF_REAL(pt(image.height)));
}

void PdfWriter::draw(const Barcode &barcode)
{
    const auto bars = code39Bars(barcode.text, barcode.narrow, barcode.ratio);
    if (bars.empty())
        return;
    // All bars go into one path and are filled with a single call. Each bar spans the barcode's
    // full height, from its row downward.
    for (const Bar &bar : bars)
        HPDF_Page_Rectangle(page_, HPDF_REAL(pt(barcode.col + bar.offset)),
                            HPDF_REAL(yPt(barcode.row + barcode.height)), HPDF_REAL(pt(bar.width)),
                            HPDF_REAL(pt(barcode.height)));
    HPDF_Page_Fill(page_);
}

}  // namespace

namespace {

// libharu compresses every page with a fresh zlib state of a few hundred
// kilobytes; with the C library's default the heap is handed back to the
// system after each page and taken again for the next, which costs more than
// the compression. Keep up to 32 MB of freed heap for reuse.
void keepFreedHeap()
{
    // The static initialiser runs mallopt once per process; mallopt returns 1 on success.
    static const bool once = [] { return mallopt(M_TRIM_THRESHOLD, 32 << 20) == 1; }();
    (void)once;
}

}  // namespace

bool writePdf(const Document &document, const QString &path, QString *error)
{
    return writePdf(document, path, PdfProperties(), error);
}

bool writePdf(const Document &document, const QString &path, const PdfProperties &properties, QString *error)
{
    keepFreedHeap();
    // A new writer is made for each call, so fonts and images are embedded afresh in every file.
    PdfWriter writer;
    const bool ok = writer.write(document, path, properties);
    // error is written only on failure, and only when a pointer was given.
    if (!ok && error)
        *error = writer.error();
    return ok;
}

}  // namespace kelvos::print
