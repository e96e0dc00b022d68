/*
 * Resolves a Font to a TrueType file in fixed system folders and reads that file's width table,
 * caching both per name and style. Measurements and both renderers therefore work from one file.
 * fileName picks regular, bold, italic or bold-italic from the Liberation Sans or DejaVu Sans Mono
 * set. resolved() tries each folder in order and loads metrics once per file. textWidthMm and
 * ascentMm turn those thousandths of the font size into millimetres.
 */
#include "platform/print_fonts.h"

#include "platform/text.h"

#include <QFileInfo>
#include <hpdf.h>

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace kelvos::print {

namespace {

constexpr const char *kFontFolders[] = {
    "/usr/share/fonts/truetype/liberation2/",
    "/usr/share/fonts/truetype/liberation/",
    "/usr/share/fonts/truetype/dejavu/",
};

bool isFixedPitch(const QString &name)
{
    const QString n = name.toLower();
    for (const char *hint : {"courier", "mono", "consol", "fixed", "terminal"})
        if (n.contains(QLatin1String(hint)))
            return true;
    return false;
}

QString fileName(const Font &font)
{
    if (isFixedPitch(font.name)) {
        static const char *mono[] = {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
                                     "DejaVuSansMono-BoldOblique.ttf"};
        // Bold adds 1 and italic adds 2, so bold italic takes the fourth entry.
        return QString::fromLatin1(mono[(font.bold ? 1 : 0) + (font.italic ? 2 : 0)]);
    }
    static const char *sans[] = {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                                 "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"};
    return QString::fromLatin1(sans[(font.bold ? 1 : 0) + (font.italic ? 2 : 0)]);
}

// Errors are not recorded here; loadMetrics checks each call's null result instead.
void ignoreHaruError(HPDF_STATUS, HPDF_STATUS, void *)
{
}

// Reads the width table through libharu, which writes the same widths into
// the PDF files it makes.
std::unique_ptr<FontMetrics> loadMetrics(const QString &path)
{
    HPDF_Doc pdf = HPDF_New(ignoreHaruError, nullptr);
    if (!pdf)
        return nullptr;
    std::unique_ptr<FontMetrics> metrics;
    const QByteArray file = QFile::encodeName(path);
    const char *name = HPDF_LoadTTFontFromFile(pdf, file.constData(), HPDF_FALSE);
    HPDF_Font haru = name ? HPDF_GetFont(pdf, name, "CP1250") : nullptr;
    if (haru) {
        metrics = std::make_unique<FontMetrics>();
        // Codes below 32 keep a width of 0.
        for (int code = 32; code < 256; ++code) {
            const HPDF_BYTE c = HPDF_BYTE(code);
            metrics->widths[size_t(code)] = HPDF_Font_TextWidth(haru, &c, 1).width;
        }
        metrics->ascent = HPDF_Font_GetAscent(haru);
        // The descent is negated so that it is stored as a positive distance.
        metrics->descent = -HPDF_Font_GetDescent(haru);
    }
    HPDF_Free(pdf);
    return metrics;
}

}  // namespace

namespace {

// A font's file and metrics, resolved once per name and style: a print asks
// for them at every text item, and a look on disk each time would cost more
// than writing the text.
struct ResolvedFont {
    QString path;
    const FontMetrics *metrics = nullptr;
};

const ResolvedFont &resolved(const Font &font)
{
    static std::mutex lock;
    static std::map<QString, std::unique_ptr<FontMetrics>> metricsByPath;
    // The key is name, bold and italic only, because size and underline do not change the file. A
    // font whose file is missing is cached with an empty path as well, so it is not searched for
    // again. Returned references stay valid because map entries are never removed.
    static std::map<std::tuple<QString, bool, bool>, ResolvedFont> byStyle;
    std::lock_guard guard(lock);
    const auto key = std::make_tuple(font.name, font.bold, font.italic);
    auto found = byStyle.find(key);
    if (found != byStyle.end())
        return found->second;
    ResolvedFont r;
    const QString name = fileName(font);
    for (const char *folder : kFontFolders) {
        const QString path = QString::fromLatin1(folder) + name;
        if (QFileInfo::exists(path)) {
            r.path = path;
            break;
        }
    }
    if (!r.path.isEmpty()) {
        // Different names can share a file: "Arial" and "Helvetica" both resolve to
        // LiberationSans-Regular.ttf, and its metrics are loaded only once.
        auto it = metricsByPath.find(r.path);
        if (it == metricsByPath.end())
            it = metricsByPath.emplace(r.path, loadMetrics(r.path)).first;
        r.metrics = it->second.get();
    }
    return byStyle.emplace(key, r).first->second;
}

}  // namespace

QString fontFile(const Font &font)
{
    return resolved(font).path;
}

const FontMetrics *fontMetrics(const Font &font)
{
    return resolved(font).metrics;
}

QString printableText(const QString &text)
{
    return QString::fromStdString(fromCp1250(toCp1250(text.toStdString())));
}

double textWidthMm(const std::string &cp1250, const Font &font)
{
    const FontMetrics *metrics = fontMetrics(font);
    if (!metrics)
        return 0;
    double units = 0;
    for (char c : cp1250)
        units += metrics->widths[static_cast<unsigned char>(c)];
    // Example: widths adding up to 5000 at 10 pt give 50 pt, and dividing by 72/25.4 gives about
    // 17.6 mm.
    return units * font.size / 1000.0 / kPointsPerMm;
}

double textWidthMm(const QString &text, const Font &font)
{
    return textWidthMm(toCp1250(text.toStdString()), font);
}

double ascentMm(const Font &font)
{
    const FontMetrics *metrics = fontMetrics(font);
    // Without metrics the ascent falls back to 0.9 of the size, so 10 pt gives about 3.2 mm.
    return metrics ? metrics->ascent * font.size / 1000.0 / kPointsPerMm : font.size * 0.9 / kPointsPerMm;
}

}  // namespace kelvos::print
