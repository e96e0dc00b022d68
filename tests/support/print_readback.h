#pragma once
// Reading prints back: the text, word boxes and pixels of PDF files through
// poppler's command-line tools, and the parts of zipped documents.

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace kelvos::test {

// Output of a command (stdout as UTF-8); empty when it fails.
inline QString runTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString pdfText(const QString &pdf, bool layout = true)
{
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    return runTool(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
}

inline int pdfPages(const QString &pdf)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// A word as pdftotext -bbox places it, in millimetres from the page's top-left corner.
struct Word {
    int page;  // 1-based
    QString text;
    double left, top, right, bottom;
};

inline std::vector<Word> pdfWords(const QString &pdf)
{
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression token(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    constexpr double mmPerPoint = 25.4 / 72.0;
    std::vector<Word> words;
    int page = 0;
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QLatin1String("&amp;"), QLatin1String("&"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""));
        words.push_back({page, text, m.captured(1).toDouble() * mmPerPoint, m.captured(2).toDouble() * mmPerPoint,
                         m.captured(3).toDouble() * mmPerPoint, m.captured(4).toDouble() * mmPerPoint});
    }
    return words;
}

// The first word with this text (page 0 when there is none).
inline Word findWord(const std::vector<Word> &words, const QString &text)
{
    for (const Word &w : words)
        if (w.text == text)
            return w;
    return {0, {}, 0, 0, 0, 0};
}

// The first page rendered as a grey-scale picture at `dpi`.
inline QImage pdfPicture(const QString &pdf, int dpi)
{
    const QString prefix = pdf + QStringLiteral(".page");
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                                   QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".pgm"));
}

// Wide (true) or narrow bars and gaps of a barcode along one pixel row between two
// columns (the light margins around it left out); `widthPx` receives the width from
// the first bar to the last.
inline std::vector<bool> barcodeElements(const QImage &picture, int y, int fromX, int toX, double *widthPx = nullptr)
{
    std::vector<int> runs;
    int first = -1, last = -1, length = 0;
    bool dark = false;
    for (int x = fromX; x < toX; ++x) {
        const bool d = qGray(picture.pixel(x, y)) < 128;
        if (first < 0 && !d)
            continue;
        if (d) {
            last = x;
            if (first < 0)
                first = x;
        }
        if (d != dark && length > 0) {
            runs.push_back(length);
            length = 0;
        }
        dark = d;
        ++length;
    }
    if (dark)
        runs.push_back(length);  // a light run after the last bar is the quiet zone
    if (widthPx)
        *widthPx = last - first + 1;
    const int narrowest = runs.empty() ? 1 : *std::min_element(runs.begin(), runs.end());
    std::vector<bool> elements;
    for (int run : runs)
        elements.push_back(run > narrowest * 1.75);
    return elements;
}

// One part of a zipped document (xlsx, docx, odt).
inline QString zipPart(const QString &archive, const QString &part)
{
    return runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, part});
}

}  // namespace kelvos::test
