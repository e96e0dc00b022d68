#pragma once
// The font files prints are made with and their metrics. Both renderers and
// every width measurement use the same files and the same width tables, so a
// text measured here takes exactly that much room on paper and in a PDF.

#include "platform/print.h"

#include <QString>
#include <array>
#include <string>

namespace kelvos::print {

// The TrueType file a font prints with; "" when it is not installed.
QString fontFile(const Font &font);

// Metrics of one font file for the Windows-1250 characters the prints use,
// in thousandths of the font size.
struct FontMetrics {
    std::array<double, 256> widths{};  // advance width per Windows-1250 code
    double ascent = 0;                 // above the baseline
    double descent = 0;                // below the baseline (positive)
};

// The metrics of the font's file; nullptr when the file is missing or unreadable.
const FontMetrics *fontMetrics(const Font &font);

// The text as it prints: characters that Windows-1250 cannot hold become '?'.
QString printableText(const QString &text);

// Printed width of a text in millimetres (0 when the font is not installed).
double textWidthMm(const QString &text, const Font &font);
// The same for a text already in Windows-1250.
double textWidthMm(const std::string &cp1250, const Font &font);
// Distance from the top of a text line to its baseline, in millimetres.
double ascentMm(const Font &font);

constexpr double kPointsPerMm = 72.0 / 25.4;

}  // namespace kelvos::print
