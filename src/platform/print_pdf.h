#pragma once
// The PDF renderer of the page model: libharu, TrueType fonts embedded,
// Hungarian letters through the Windows-1250 encoding.

#include "platform/print.h"

#include <QDateTime>
#include <QString>

namespace kelvos::print {

// Writes the document into a PDF file (replacing it); false with the reason in
// `error` when the file cannot be made. A document without pages gets one empty page.
bool writePdf(const Document &document, const QString &path, QString *error = nullptr);

// What a file may record beyond the document's info: its creation time (with
// the local offset) and whether a viewer opens it with the outline shown.
struct PdfProperties {
    QDateTime created;
    bool outlineMode = false;
};
bool writePdf(const Document &document, const QString &path, const PdfProperties &properties,
              QString *error = nullptr);

}  // namespace kelvos::print
